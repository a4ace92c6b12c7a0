/*
 * Compares the range lookup with std::max_element over the same 70000 pseudo-random levels, for
 * nine hand-picked ranges and 200 drawn at random.
 */
#include "app/zr-tarrow/edit/EnvelopePeaks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace vorntest
{
namespace
{

// Any range, short or spanning many coarse blocks, aligned or not, reads the loudest step in
// it, as a scan of every step does.
TEST(EnvelopePeaks, EveryRangeReadsItsLoudestStep)
{
    auto envelope = std::make_shared<vorn::Envelope>();
    envelope->samplesPerStep = 48;
    std::mt19937 random(32);
    std::uniform_real_distribution<float> level(0.0f, 1.0f);
    envelope->levels.resize(70000);
    // The product of two draws crowds the levels towards zero, so loud steps are rare.
    for (auto& l : envelope->levels)
        l = level(random) * level(random);
    const zrtarrow::EnvelopePeaks peaks(envelope);
    const auto& levels = envelope->levels;

    std::uniform_int_distribution<long long> position(0, 70000);
    // One step, the whole envelope, pairs straddling 16 and 4096, ranges running past either end,
    // and an empty one.
    std::vector<std::pair<long long, long long>> ranges{
        {0, 1},         {0, 70000}, {15, 17},       {4095, 4097}, {256, 65536},
        {69999, 70000}, {-5, 10},   {69990, 80000}, {500, 500}};
    for (int i = 0; i < 200; ++i)
    {
        const auto a = position(random), b = position(random);
        ranges.emplace_back(std::min(a, b), std::max(a, b));
    }
    for (const auto& [from, to] : ranges)
    {
        // Steps outside the envelope count for nothing: {-5, 10} must read like {0, 10}.
        const auto first = std::clamp<long long>(from, 0, 70000);
        const auto last = std::clamp<long long>(to, 0, 70000);
        // An empty range reads 0; max_element would return its end there, which says nothing about
        // the range.
        const auto expected =
            first < last ? *std::max_element(levels.begin() + first, levels.begin() + last) : 0.0f;
        EXPECT_EQ(peaks.peak(from, to), expected) << from << " " << to;
    }
}

} // namespace
} // namespace vorntest
