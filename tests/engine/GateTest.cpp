#include "engine/Gate.h"
#include "engine/ControlRanges.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace
{

using vorn::Segment;
using Segments = std::vector<Segment>;

// Ones go in, so what comes out is the bare gain curve, starting at source position start.
std::vector<float> gateOnes(int n, long long start, const Segments& segments, long long fade)
{
    std::vector<float> block(static_cast<size_t>(n), 1.0f);
    vorn::applyGate(block.data(), n, start, segments, fade);
    return block;
}

// The gain curve as written down: single precision throughout.
float gain(int k, int fade)
{
    // k runs from 1 at the edge sample to fade at the innermost one; 0 and fade + 1 would give
    // gains 0 and 1 and lie just outside the fade. With fade = 2 the angles are 60 and 120
    // degrees, so the gains are 0.25 and 0.75.
    const float angle =
        3.14159265358979323846f * (static_cast<float>(k) / static_cast<float>(fade + 1));
    return 0.5f - 0.5f * std::cos(angle);
}

// start is the source position of the block's first sample, and expected holds one gain per
// sample, so its length must equal numSamples.
struct Case
{
    std::string name;
    int numSamples;
    long long start;
    Segments segments;
    long long fade;
    std::vector<float> expected;
};

TEST(Gate, WorkedExamplesAndEdges)
{
    // In the first row the block covers positions 9 to 20; both ends lie outside [10, 20) and stay
    // 0. The half-length limit rounds down, so three samples allow a fade of one, yet a fade is at
    // least one sample long, which is why even a one-sample segment gets 0.5.
    const std::vector<Case> cases{
        {"fade of two into and out of [10, 20)",
         12,
         9,
         {{10, 20}},
         2,
         {0, 0.25f, 0.75f, 1, 1, 1, 1, 1, 1, 0.75f, 0.25f, 0}},
        {"fade limited to half of a three-sample segment",
         5,
         0,
         {{1, 4}},
         5,
         {0, 0.5f, 1, 0.5f, 0}},
        {"adjacent segments each keep a one-sample fade",
         6,
         0,
         {{0, 2}, {2, 6}},
         0,
         {0.5f, 0.5f, 0.5f, 1, 1, 0.5f}},
        {"empty list silences the block", 4, 0, {}, 3, {0, 0, 0, 0}},
        {"block wholly before the first segment", 4, 0, {{10, 20}}, 2, {0, 0, 0, 0}},
        {"block between two segments", 4, 22, {{10, 20}, {30, 40}}, 2, {0, 0, 0, 0}},
        {"block after the last segment", 4, 50, {{10, 20}, {30, 40}}, 2, {0, 0, 0, 0}},
        {"negative fade still halves both edge samples",
         6,
         0,
         {{1, 5}},
         -3,
         {0, 0.5f, 1, 1, 0.5f, 0}},
        {"one-sample segment gets 0.5", 3, 0, {{1, 2}}, 10, {0, 0.5f, 0}},
        {"two-sample segment gets two halves", 4, 0, {{1, 3}}, 10, {0, 0.5f, 0.5f, 0}},
        {"a block starting mid-fade continues the curve", 3, 11, {{10, 20}}, 2, {0.75f, 1, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gateOnes(c.numSamples, c.start, c.segments, c.fade), c.expected) << c.name;
}

TEST(Gate, EdgeSampleOfALongFadeIsNotZero)
{
    const int fade = 48;
    const auto out = gateOnes(200, 0, {{0, 200}}, fade);
    // The match is exact, so applyGate has to round as gain() does; a curve computed in double
    // could differ in the last bit.
    EXPECT_EQ(out[0], gain(1, fade));
    EXPECT_GT(out[0], 0.0f);
    // Index 47 is k = 48 of 49, just short of full gain. Index 48 is the first sample at exactly
    // 1, and index 199 mirrors index 0.
    EXPECT_EQ(out[fade - 1], gain(fade, fade));
    EXPECT_LT(out[fade - 1], 1.0f);
    EXPECT_EQ(out[fade], 1.0f);
    EXPECT_EQ(out[199], gain(1, fade));
}

TEST(Gate, NonPositiveLengthLeavesTheBufferAlone)
{
    std::vector<float> block{0.3f, 0.4f};
    // Neither call has a segment over sample 0, so touching any sample would silence it and show
    // up below.
    vorn::applyGate(block.data(), 0, 0, {{5, 6}}, 2);
    vorn::applyGate(block.data(), -1, 0, {}, 2);
    EXPECT_EQ(block, (std::vector<float>{0.3f, 0.4f}));
}

TEST(Gate, UnityMiddleKeepsSamplesBitForBit)
{
    std::vector<float> block{0.1f, -0.7f, 1e-30f, 3.0f, -0.2f, 0.9f, 0.5f, 0.25f};
    const auto original = block;
    vorn::applyGate(block.data(), 8, 0, {{0, 8}}, 2);
    // A fade of 2 shapes indexes 0, 1, 6 and 7; the four between must come back unchanged, the
    // tiny 1e-30 included.
    for (size_t i = 2; i < 6; ++i)
        EXPECT_EQ(block[i], original[i]) << i;
}

// Noise-like audio of a fixed seed, within [-1, 1].
std::vector<float> noise(int n, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
    std::vector<float> audio(static_cast<size_t>(n));
    for (auto& s : audio)
        s = sample(random);
    return audio;
}

TEST(Gate, DepthTurnsCutPartsDownAndFadesBetweenTheTwoLevels)
{
    constexpr float lsb = 1.0f / 8388608.0f; // one step of 24-bit audio at full scale
    const Segments segments{{100, 300}, {500, 700}};
    const int fade = 20;
    const auto input = noise(800, 7);
    for (const float depthDb : {-60.0f, -30.0f, -6.0f, 0.0f})
    {
        SCOPED_TRACE("depth " + std::to_string(depthDb));
        const float depth = vorn::depthGain(depthDb);
        auto out = input;
        vorn::applyGate(out.data(), 800, 0, segments, fade, {depth, false});
        auto ones = std::vector<float>(800, 1.0f);
        vorn::applyGate(ones.data(), 800, 0, segments, fade, {depth, false});
        for (size_t i = 0; i < out.size(); ++i)
        {
            const bool cut = i < 100 || (i >= 300 && i < 500) || i >= 700;
            const bool middle = (i >= 120 && i < 280) || (i >= 520 && i < 680);
            if (cut)
                EXPECT_NEAR(out[i], input[i] * std::pow(10.0f, depthDb / 20.0f), lsb) << i;
            else if (middle)
                ASSERT_EQ(out[i], input[i]) << i;
            else // a fade: between the depth and the kept level
                EXPECT_TRUE(ones[i] >= depth && ones[i] <= 1.0f) << i << " " << ones[i];
        }
        // The fades rise from the depth level at the edge to the kept level inside.
        EXPECT_NEAR(ones[100], depth + (1.0f - depth) * gain(1, fade), 1e-6f);
        for (size_t i = 101; i < 120; ++i)
            EXPECT_GE(ones[i], ones[i - 1]) << i;
    }
}

// What the gate takes away and what it leaves add up to the input, fades included.
TEST(Gate, CutsOnlyIsWhatTheGateTakesAway)
{
    const Segments segments{{-5, 40}, {100, 300}, {301, 302}, {500, 1000}};
    const auto input = noise(900, 11);
    for (const float depth : {0.0f, vorn::depthGain(-20.0f)})
        for (const long long fade : {0LL, 30LL})
        {
            auto kept = input;
            auto cut = input;
            vorn::applyGate(kept.data(), 900, 0, segments, fade, {depth, false});
            vorn::applyGate(cut.data(), 900, 0, segments, fade, {depth, true});
            for (size_t i = 0; i < input.size(); ++i)
                ASSERT_NEAR(kept[i] + cut[i], input[i], 2e-7f) << i << " depth " << depth;
            EXPECT_EQ(cut[200], 0.0f) << "the kept middle is silent";
            EXPECT_NEAR(cut[400], input[400] * (1.0f - depth), 1e-7f);
        }
    std::vector<float> nothingKept(10, 0.5f);
    vorn::applyGate(nothingKept.data(), 10, 0, {}, 3, {0.0f, true});
    EXPECT_EQ(nothingKept, std::vector<float>(10, 0.5f));
}

TEST(Gate, DepthOffAndOutOfRangeValuesAreSilence)
{
    for (const float off : {-61.0f, -60.5f, -200.0f, std::nanf("")})
        EXPECT_EQ(vorn::depthGain(off), 0.0f) << off;
    EXPECT_FLOAT_EQ(vorn::depthGain(-60.0f), 0.001f);
    EXPECT_FLOAT_EQ(vorn::depthGain(-20.0f), 0.1f);
    EXPECT_EQ(vorn::depthGain(0.0f), 1.0f);
    EXPECT_EQ(vorn::depthGain(6.0f), 1.0f);

    // The default sound of a cut is today's gate, bit for bit.
    const auto input = noise(300, 3);
    auto plain = input;
    auto withDefault = input;
    vorn::applyGate(plain.data(), 300, 0, {{50, 250}}, 30);
    vorn::applyGate(withDefault.data(), 300, 0, {{50, 250}}, 30, {vorn::depthGain(-61.0f), false});
    EXPECT_EQ(plain, withDefault);
}

// Room tone in the cuts: the kept middles stay as they are, the cuts are the fill, and in a fade
// the two cross with equal power whatever the depth. cutsOnly knows no fill.
TEST(Gate, FillTakesThePlaceOfTheCutsWithEqualPowerFades)
{
    const Segments segments{{100, 300}, {301, 302}, {500, 700}};
    const int fade = 20;
    const auto input = noise(800, 5);
    const auto fill = noise(800, 6);
    const std::vector<float> zeros(800, 0.0f);
    const std::vector<float> ones(800, 1.0f);
    const auto gated = [&](std::vector<float> x, const std::vector<float>& f, vorn::CutSound cut)
    {
        cut.fill = f.data();
        vorn::applyGate(x.data(), 800, 0, segments, fade, cut);
        return x;
    };
    const auto kept = gated(ones, zeros, {});
    const auto filled = gated(zeros, ones, {});
    const auto out = gated(input, fill, {});
    EXPECT_EQ(out, gated(input, fill, {vorn::depthGain(-20.0f), false}));
    for (size_t i = 0; i < out.size(); ++i)
    {
        const bool middle = (i >= 120 && i < 280) || (i >= 520 && i < 680);
        const bool inside = (i >= 100 && i < 302) || (i >= 500 && i < 700);
        if (middle)
        {
            ASSERT_EQ(out[i], input[i]) << i;
        }
        else if (!inside)
        {
            ASSERT_EQ(out[i], fill[i]) << i;
        }
        ASSERT_NEAR(kept[i] * kept[i] + filled[i] * filled[i], 1.0f, 1e-6f) << i;
        ASSERT_NEAR(out[i], input[i] * kept[i] + fill[i] * filled[i], 1e-6f) << i;
    }
    EXPECT_EQ(kept, gateOnes(800, 0, segments, fade)) << "the fade's gain is the gate's own";

    auto cutsOnly = input;
    vorn::applyGate(cutsOnly.data(), 800, 0, segments, fade, {0.0f, true});
    EXPECT_EQ(gated(input, fill, {0.0f, true}), cutsOnly);

    // Blocks of seven see the same fill, each at its own place.
    auto pieces = input;
    for (int pos = 0; pos < 800; pos += 7)
        vorn::applyGate(pieces.data() + pos, std::min(7, 800 - pos), pos, segments, fade,
                        {0.0f, false, fill.data() + pos});
    EXPECT_EQ(pieces, out);
}

// The seed of the randomized tests: VORN_GATE_SEED replays a run, printed by every run.
unsigned gateSeed()
{
    const char* const value = std::getenv("VORN_GATE_SEED");
    // Text that is not a number reads as seed 0.
    const unsigned seed =
        value != nullptr ? static_cast<unsigned>(std::strtoul(value, nullptr, 10)) : 20261216u;
    std::cout << "gate: seed " << seed << " (VORN_GATE_SEED)\n";
    return seed;
}

// Any split of the clip into blocks gives the same samples, bit for bit, as one call.
TEST(Gate, BlockSizeNeverChangesTheResult)
{
    const unsigned seed = gateSeed();
    std::mt19937 random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));

    for (int round = 0; round < 50; ++round)
    {
        const int length = std::uniform_int_distribution<int>(1, 5000)(random);
        Segments segments;
        // Segments come out sorted and without overlap. A drawn pause of 0 makes neighbours touch,
        // the first may begin before sample 0, the last may run past the end, and a very short
        // clip can get an empty list.
        for (long long pos = std::uniform_int_distribution<long long>(-20, 100)(random);
             pos < length;)
        {
            const long long len = std::uniform_int_distribution<long long>(1, 400)(random);
            segments.push_back({pos, pos + len});
            pos += len + std::uniform_int_distribution<long long>(0, 300)(random);
        }
        const long long fade = std::uniform_int_distribution<long long>(-2, 120)(random);

        std::vector<float> audio(static_cast<size_t>(length));
        std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
        for (auto& s : audio)
            s = sample(random);

        auto whole = audio;
        vorn::applyGate(whole.data(), length, 0, segments, fade);

        auto pieces = audio;
        for (int pos = 0; pos < length;)
        {
            const int n =
                std::min(length - pos, std::uniform_int_distribution<int>(1, 700)(random));
            // The pointer and the start position must advance together, while the segment list
            // stays in source positions.
            vorn::applyGate(pieces.data() + pos, n, pos, segments, fade);
            pos += n;
        }
        // Comparing bytes also tells 0.0 from -0.0, which a float comparison would not.
        ASSERT_EQ(0, std::memcmp(whole.data(), pieces.data(), whole.size() * sizeof(float)))
            << "round " << round;
    }
}

// A block said to be kept whole comes through the gate untouched whatever the fill holds, and
// one in a fade, a cut or across two segments is not said to be (a segment of three samples
// keeps its middle one).
TEST(Gate, KeepsWholeOnlyWhereTheGateTouchesNothing)
{
    const Segments segments{{100, 1000}, {1000, 1003}, {2000, 3000}};
    struct Block
    {
        long long start;
        int count;
        bool whole;
    };
    const Block cases[] = {
        {150, 800, true},  {110, 880, true},   {109, 10, false}, {500, 491, false},
        {0, 50, false},    {990, 20, false},   {1001, 1, true},  {1500, 10, false},
        {2010, 980, true}, {2900, 200, false}, {4000, 1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vorn::keepsWhole(c.start, c.count, segments, 10), c.whole) << c.start;

    const unsigned seed = gateSeed();
    std::mt19937 random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
    std::vector<float> fill(700, 7.0f);
    int wholeBlocks = 0;
    for (int round = 0; round < 2000; ++round)
    {
        const long long fade = std::uniform_int_distribution<long long>(-2, 120)(random);
        const long long start = std::uniform_int_distribution<long long>(-50, 3100)(random);
        const int n = std::uniform_int_distribution<int>(1, 700)(random);
        if (!vorn::keepsWhole(start, n, segments, fade))
            continue;
        ++wholeBlocks;
        std::vector<float> audio(static_cast<size_t>(n));
        for (auto& s : audio)
            s = sample(random);
        auto gated = audio;
        vorn::applyGate(gated.data(), n, start, segments, fade, {0.0f, false, fill.data()});
        ASSERT_EQ(gated, audio) << "round " << round;
    }
    EXPECT_GT(wholeBlocks, 100);
}

// Where the gate gives a whole block one gain, steadyGain names it, and the gate's result is
// every sample times it, bit for bit: kept blocks clear of fades, and blocks inside a cut when no
// fill takes part. Blocks in a fade, across an edge, or in a filled cut have none.
TEST(Gate, SteadyGainIsTheGainTheGateGivesEverySampleOfTheBlock)
{
    const Segments segments{{100, 1000}, {1000, 1003}, {2000, 3000}};
    std::vector<float> fill(700, 7.0f);
    const vorn::CutSound silent{}, depth{0.25f}, cutsOnly{0.25f, true},
        filled{0.0f, false, fill.data()};
    struct Block
    {
        long long start;
        int count;
        std::optional<float> silent, depth, cutsOnly, filled;
    };
    const std::optional<float> none;
    const Block cases[] = {
        {150, 800, 1.0f, 1.0f, 0.0f, 1.0f},    // the middle of a segment
        {1001, 1, 1.0f, 1.0f, 0.0f, 1.0f},     // the middle sample of a three-sample segment
        {0, 50, 0.0f, 0.25f, 0.75f, none},     // before the first segment
        {1500, 500, 0.0f, 0.25f, 0.75f, none}, // up to the next one's start
        {4000, 1, 0.0f, 0.25f, 0.75f, none},   // after the last
        {109, 10, none, none, none, none},     // in a fade
        {50, 100, none, none, none, none},     // across an edge
        {990, 20, none, none, none, none},     // across two segments
        {1500, 501, none, none, none, none},   // one sample into a segment
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("block at " + std::to_string(c.start));
        EXPECT_EQ(vorn::steadyGain(c.start, c.count, segments, 10, silent), c.silent);
        EXPECT_EQ(vorn::steadyGain(c.start, c.count, segments, 10, depth), c.depth);
        EXPECT_EQ(vorn::steadyGain(c.start, c.count, segments, 10, cutsOnly), c.cutsOnly);
        EXPECT_EQ(vorn::steadyGain(c.start, c.count, segments, 10, filled), c.filled);
    }

    const unsigned seed = gateSeed();
    std::mt19937 random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
    int steadyBlocks = 0;
    for (int round = 0; round < 4000; ++round)
    {
        const long long fade = std::uniform_int_distribution<long long>(-2, 120)(random);
        const long long start = std::uniform_int_distribution<long long>(-50, 3100)(random);
        const int n = std::uniform_int_distribution<int>(1, 700)(random);
        const vorn::CutSound cut = std::array{silent, depth, cutsOnly, filled}[round % 4];
        const auto gain = vorn::steadyGain(start, n, segments, fade, cut);
        if (!gain)
            continue;
        ++steadyBlocks;
        std::vector<float> audio(static_cast<size_t>(n));
        for (auto& s : audio)
            s = sample(random);
        auto gated = audio;
        vorn::applyGate(gated.data(), n, start, segments, fade, cut);
        for (auto& s : audio)
            s *= *gain;
        ASSERT_EQ(gated, audio) << "round " << round;
    }
    EXPECT_GT(steadyBlocks, 400);
}

} // namespace
