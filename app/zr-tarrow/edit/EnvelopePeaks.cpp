/*
 * Builds a pyramid of block maxima once, in the constructor, and answers each range query by
 * climbing it, so that a query's cost grows with the number of levels rather than with the length
 * of the range.
 */
#include "EnvelopePeaks.h"

#include <algorithm>

namespace zrtarrow
{

EnvelopePeaks::EnvelopePeaks(std::shared_ptr<const vorn::Envelope> source)
    : envelope(std::move(source))
{
    const auto* finer = &envelope->levels;
    while (finer->size() > static_cast<size_t>(blockFactor))
    {
        // Rounded up so that index k / blockFactor stays in bounds: 33 values need 3 entries,
        // because value 32 lands in entry 2.
        std::vector<float> coarser((finer->size() + blockFactor - 1) / blockFactor, 0.0f);
        for (size_t k = 0; k < finer->size(); ++k)
            coarser[k / blockFactor] = std::max(coarser[k / blockFactor], (*finer)[k]);
        blocks.push_back(std::move(coarser));
        finer = &blocks.back();
    }
}

float EnvelopePeaks::peak(long long from, long long to) const
{
    const auto& levels = envelope->levels;
    from = std::max<long long>(from, 0);
    to = std::min<long long>(to, static_cast<long long>(levels.size()));
    const auto at = [&](size_t level, long long index)
    {
        const auto i = static_cast<size_t>(index);
        return level == 0 ? levels[i] : blocks[level - 1][i];
    };
    // The unaligned ends at each level, then the rest one level coarser.
    float loudest = 0.0f;
    size_t level = 0;
    while (from < to)
    {
        // With 32 or more values left, trimming at most 15 from each end cannot make the ends
        // cross. For [5, 100), 11 + 4 values are read here, then blocks 1 to 5 one level up.
        if (level == blocks.size() || to - from < 2 * blockFactor)
        {
            for (; from < to; ++from)
                loudest = std::max(loudest, at(level, from));
            break;
        }
        for (; from % blockFactor != 0; ++from)
            loudest = std::max(loudest, at(level, from));
        for (; to % blockFactor != 0; --to)
            loudest = std::max(loudest, at(level, to - 1));
        from /= blockFactor;
        to /= blockFactor;
        ++level;
    }
    return loudest;
}

} // namespace zrtarrow
