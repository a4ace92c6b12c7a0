/*
 * Reduces an envelope to one level and one kept flag per pixel column. The time range is converted
 * to fractional envelope steps, split evenly, and each column is widened to whole steps before its
 * level and segments are looked up. Input without a usable range gives blank columns, still count
 * of them.
 */
#include "waveview/WaveColumns.h"

#include <algorithm>
#include <cmath>

namespace vornwave
{

namespace
{

float largestLevel(const std::vector<float>& levels, long long a, long long b)
{
    const auto end = std::min<long long>(b, static_cast<long long>(levels.size()));
    float level = 0.0f;
    for (auto k = std::max<long long>(a, 0); k < end; ++k)
        level = std::max(level, levels[static_cast<size_t>(k)]);
    return level;
}

bool halfKept(const std::vector<vorn::Segment>& segments, long long from, long long to)
{
    if (to <= from)
        return false;
    // Finds the first segment ending after from. Segments must be in order and must not overlap,
    // or the search and the sum go wrong.
    auto s = std::upper_bound(segments.begin(), segments.end(), from,
                              [](long long x, const vorn::Segment& seg) { return x < seg.end; });
    long long inside = 0;
    for (; s != segments.end() && s->start < to; ++s)
        inside += std::min<long long>(s->end, to) - std::max<long long>(s->start, from);
    return static_cast<double>(inside) / static_cast<double>(to - from) >= 0.5;
}

} // namespace

std::vector<vorn::Column> computeColumns(const vorn::Envelope& envelope,
                                         const std::vector<vorn::Segment>* segments,
                                         double sampleRate, long long regionStart, double from,
                                         double to, int count)
{
    std::vector<vorn::Column> columns(static_cast<size_t>(std::max(count, 0)));
    const auto sps = static_cast<long long>(envelope.samplesPerStep);
    if (sps <= 0 || envelope.levels.empty() || envelope.sampleRate <= 0.0)
        return columns;

    const auto stepsPerSecond = sampleRate / static_cast<double>(sps);
    const auto offset = static_cast<double>(regionStart) / static_cast<double>(sps);
    const auto u = from * stepsPerSecond + offset;
    const auto v = to * stepsPerSecond + offset;
    // Written as a negation so that NaN is turned away too.
    if (!(u < v))
        return columns;

    const auto step = (v - u) / count;
    for (int i = 0; i < count; ++i)
    {
        // Ten seconds at 48000 Hz, 48 samples per step and 800 columns make 12.5 steps each:
        // column 0 reads steps 0 to 12, column 1 steps 12 to 24. Sharing step 12 means no peak is
        // lost between columns.
        const auto a = static_cast<long long>(std::floor(u + i * step));
        const auto b = std::max(static_cast<long long>(std::ceil(u + (i + 1) * step)), a + 1);
        auto& column = columns[static_cast<size_t>(i)];
        column.level = largestLevel(envelope.levels, a, b);
        column.kept = segments != nullptr && halfKept(*segments, a * sps, b * sps);
    }
    return columns;
}

} // namespace vornwave
