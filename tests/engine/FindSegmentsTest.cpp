/*
 * Checks findSegments, which turns levels per step and a set of settings into half-open sample
 * ranges to keep. A step is sound when its level reaches the threshold; runs of sound are widened
 * by pre-roll and tail, clamped to the clip, and joined when the space between them is shorter
 * than the gap. With allSilences off, one range runs from the first sound to the last. The rows of
 * both tables go through one parameterised test. Separate tests cover other sample rates, settings
 * that must not matter, and samplesPerStepFor.
 */
#include "engine/FindSegments.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace vorn
{
// Readable failures: [start, end).
void PrintTo(const Segment& s, std::ostream* os)
{
    *os << "[" << s.start << ", " << s.end << ")";
}
} // namespace vorn

namespace
{

using vorn::Segment;
using Segments = std::vector<Segment>;

// 1000 Hz, so one sample per step and milliseconds equal samples.
vorn::Envelope envelopeAt1kHz(std::vector<float> levels)
{
    vorn::Envelope e;
    e.sampleRate = 1000.0;
    e.samplesPerStep = 1;
    // Read before the next line moves the vector away, after which its size can no longer be
    // relied on.
    e.numSamples = static_cast<long long>(levels.size());
    e.levels = std::move(levels);
    return e;
}

// The arguments follow the order threshold, pre-roll, tail, gap. Fade, trimOn and slices keep
// their defaults, which do not affect the segments.
vorn::Settings settings(float thresholdDb, float preRollMs, float tailMs, float gapMs,
                        bool allSilences)
{
    vorn::Settings s;
    s.thresholdDb = thresholdDb;
    s.preRollMs = preRollMs;
    s.tailMs = tailMs;
    s.gapMs = gapMs;
    s.allSilences = allSilences;
    return s;
}

// Sound at samples 2, 3 and 7. Widened by 1 on both sides these become [1, 5) and [6, 9), one
// sample apart, so a gap setting of 2 joins them and a setting of 1 does not.
const std::vector<float> workedLevels{0, 0, 0.5f, 0.5f, 0, 0, 0, 0.8f, 0, 0};

struct Case
{
    std::string name;
    vorn::Envelope envelope;
    vorn::Settings settings;
    Segments expected;
};

// GoogleTest finds this by the argument's type and prints the row's description instead of the raw
// bytes of the struct.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class FindSegmentsCases : public ::testing::TestWithParam<Case>
{
};

// Runs once for each row of the two tables below. The description is added to the message because
// the second table names its tests by number only.
TEST_P(FindSegmentsCases, GivesTheExpectedSegments)
{
    const auto& c = GetParam();
    EXPECT_EQ(vorn::findSegments(c.envelope, c.settings), c.expected) << c.name;
}

// Changes only the step and the rate and leaves levels and numSamples as they were, so a row can
// hold an envelope whose parts do not agree.
vorn::Envelope withStep(vorn::Envelope e, int32_t step, double rate)
{
    e.samplesPerStep = step;
    e.sampleRate = rate;
    return e;
}

// A row's description as a test name: "pre-roll before ..." becomes "pre_roll_before_...".
std::string testName(const std::string& description)
{
    // GoogleTest accepts only letters, digits and underscores in these names, and no two may be
    // equal within a suite, so descriptions must differ in more than punctuation.
    std::string name;
    for (const char c : description)
    {
        // The cast matters where char is signed: std::isalnum is undefined for negative values
        // other than EOF. A run of other characters gives a single underscore, so the comma and
        // space in "example, ends" become one.
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    // Removes the underscore left by punctuation at the end of a description.
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    return name;
}

// Every ordered comparison with NaN is false, so a test of the form "level reaches threshold"
// fails for it and the step counts as silence.
const float nan = std::numeric_limits<float>::quiet_NaN();
// -20 dB in single precision, exactly as the threshold is computed.
const float atThreshold = std::pow(10.0f, -20.0f / 20.0f);

// Ranges join only when the space between them is strictly less than the gap. With pre-roll and
// tail of 1, sounds at 0 and 2 become [0, 2) and [1, 4): the space is -1, below a gap of 0, so
// they give [0, 4). Sounds at 0 and 3 become [0, 2) and [2, 5): the space is 0, so they stay
// apart. A negative gap is stricter still.
INSTANTIATE_TEST_SUITE_P(
    Rules, FindSegmentsCases,
    ::testing::Values(Case{"worked example, ends only",
                           envelopeAt1kHz(workedLevels),
                           settings(-20, 1, 1, 2, false),
                           {{1, 9}}},
                      Case{"worked example, all silences, gap 2 merges",
                           envelopeAt1kHz(workedLevels),
                           settings(-20, 1, 1, 2, true),
                           {{1, 9}}},
                      Case{"worked example, all silences, gap 1 splits",
                           envelopeAt1kHz(workedLevels),
                           settings(-20, 1, 1, 1, true),
                           {{1, 5}, {6, 9}}},
                      Case{"no levels", envelopeAt1kHz({}), settings(-20, 0, 0, 0, true), {}},
                      Case{"zero samples per step",
                           withStep(envelopeAt1kHz({1, 1}), 0, 1000.0),
                           settings(-20, 0, 0, 0, true),
                           {}},
                      Case{"negative samples per step",
                           withStep(envelopeAt1kHz({1, 1}), -4, 1000.0),
                           settings(-20, 0, 0, 0, true),
                           {}},
                      Case{"zero sample rate",
                           withStep(envelopeAt1kHz({1, 1}), 1, 0.0),
                           settings(-20, 0, 0, 0, true),
                           {}},
                      Case{"everything below the threshold",
                           envelopeAt1kHz({0.01f, 0.05f, 0.09f}),
                           settings(-20, 5, 5, 0, false),
                           {}},
                      Case{"a level exactly at the threshold is sound",
                           envelopeAt1kHz({0, 0, atThreshold, 0, 0}),
                           settings(-20, 0, 0, 0, true),
                           {{2, 3}}},
                      Case{"a NaN level is silence, never sound",
                           envelopeAt1kHz({0, nan, nan, 1, 0}),
                           settings(-20, 0, 0, 0, true),
                           {{3, 4}}},
                      Case{"pre-roll before the first sample clamps to 0",
                           envelopeAt1kHz({1, 0, 0, 0}),
                           settings(-20, 3, 0, 0, true),
                           {{0, 1}}},
                      Case{"tail past the end clamps to the length",
                           envelopeAt1kHz({0, 0, 0, 1}),
                           settings(-20, 0, 5, 0, true),
                           {{3, 4}}},
                      Case{"overlapping widened ranges merge even with gap 0",
                           envelopeAt1kHz({1, 0, 1, 0, 0, 0}),
                           settings(-20, 1, 1, 0, true),
                           {{0, 4}}},
                      Case{"touching widened ranges stay two segments with gap 0",
                           envelopeAt1kHz({1, 0, 0, 1, 0, 0}),
                           settings(-20, 1, 1, 0, true),
                           {{0, 2}, {2, 5}}},
                      Case{"a negative gap never merges touching ranges",
                           envelopeAt1kHz({1, 0, 0, 1, 0, 0}),
                           settings(-20, 1, 1, -5, true),
                           {{0, 2}, {2, 5}}},
                      Case{"ends only ignores the gaps between sounds",
                           envelopeAt1kHz({0, 1, 0, 0, 0, 0, 0, 0, 1, 0}),
                           settings(-20, 0, 0, 1, false),
                           {{1, 9}}}),
    [](const ::testing::TestParamInfo<Case>& row) { return testName(row.param.name); });

// Settings that no control allows any more but an old file or project might still hold, and
// envelopes that disagree with themselves: never an overflow, never a segment that ends before it
// starts. Sounds at samples 2 and 7 of 10; in samples, pre-roll, tail, gap.
const float inf = std::numeric_limits<float>::infinity();
// Without widening these give [2, 3) and [7, 8), four samples apart, which is the result of the
// rows where a NaN counts as 0.
const std::vector<float> twoSounds{0, 0, 1, 0, 0, 0, 0, 1, 0, 0};

// Sets the length apart from the number of levels, so that the steps claim more samples than the
// clip has, or the length is negative.
vorn::Envelope withLength(vorn::Envelope e, int64_t numSamples)
{
    e.numSamples = numSamples;
    return e;
}

// Values too large for a sample count are limited by the clip. An infinite pre-roll gives [0, 3)
// and [0, 8), which overlap and join to [0, 8); a tail of 1e30 gives [2, 10) and [7, 10), joined
// to [2, 10). A hugely negative pre-roll or tail leaves ranges that end before they start, and
// these are dropped. A threshold of -inf dB is a level of 0, which silent steps reach exactly, so
// the whole clip is sound. With a length of 5 the sound at 7 lies past the end and only [2, 3)
// remains.
INSTANTIATE_TEST_SUITE_P(ValuesFromOutside, FindSegmentsCases,
                         ::testing::Values(Case{"pre-roll NaN is none",
                                                envelopeAt1kHz(twoSounds),
                                                settings(-20, nan, 0, 0, true),
                                                {{2, 3}, {7, 8}}},
                                           Case{"pre-roll +inf reaches the start",
                                                envelopeAt1kHz(twoSounds),
                                                settings(-20, inf, 0, 0, true),
                                                {{0, 8}}},
                                           Case{"pre-roll -1e30 keeps nothing",
                                                envelopeAt1kHz(twoSounds),
                                                settings(-20, -1e30f, 0, 0, true),
                                                {}},
                                           Case{"pre-roll -inf keeps nothing",
                                                envelopeAt1kHz(twoSounds),
                                                settings(-20, -inf, 0, 0, false),
                                                {}},
                                           Case{"tail NaN is none",
                                                envelopeAt1kHz(twoSounds),
                                                settings(-20, 0, nan, 0, true),
                                                {{2, 3}, {7, 8}}},
                                           Case{"tail 1e30 reaches the end",
                                                envelopeAt1kHz(twoSounds),
                                                settings(-20, 0, 1e30f, 0, true),
                                                {{2, 10}}},
                                           Case{"tail -1e30 keeps nothing",
                                                envelopeAt1kHz(twoSounds),
                                                settings(-20, 0, -1e30f, 0, false),
                                                {}},
                                           Case{"gap NaN is none",
                                                envelopeAt1kHz(twoSounds),
                                                settings(-20, 0, 0, nan, true),
                                                {{2, 3}, {7, 8}}},
                                           Case{"gap +inf merges everything",
                                                envelopeAt1kHz(twoSounds),
                                                settings(-20, 0, 0, inf, true),
                                                {{2, 8}}},
                                           Case{"gap -inf merges nothing",
                                                envelopeAt1kHz(twoSounds),
                                                settings(-20, 0, 0, -inf, true),
                                                {{2, 3}, {7, 8}}},
                                           Case{"threshold NaN hears nothing",
                                                envelopeAt1kHz(twoSounds),
                                                settings(nan, 0, 0, 0, true),
                                                {}},
                                           Case{"threshold -inf hears everything",
                                                envelopeAt1kHz(twoSounds),
                                                settings(-inf, 0, 0, 0, true),
                                                {{0, 10}}},
                                           Case{"a negative length keeps nothing",
                                                withLength(envelopeAt1kHz(twoSounds), -5),
                                                settings(-20, 0, 1e30f, 0, true),
                                                {}},
                                           Case{"steps past the length keep nothing",
                                                withLength(envelopeAt1kHz(twoSounds), 5),
                                                settings(-20, 0, 0, 0, true),
                                                {{2, 3}}},
                                           Case{"an infinite rate with huge steps",
                                                withStep(envelopeAt1kHz(twoSounds),
                                                         std::numeric_limits<int32_t>::max(), inf),
                                                settings(-20, 1, -1, 0, true),
                                                {}}),
                         [](const ::testing::TestParamInfo<Case>& row)
                         { return "case" + std::to_string(row.index); });

TEST(FindSegments, RunReachingTheShortLastStepEndsAtTheClipLength)
{
    // 48 kHz, 48 samples per step, a last step of one sample.
    vorn::Envelope e;
    e.sampleRate = 48000.0;
    e.samplesPerStep = vorn::samplesPerStepFor(e.sampleRate);
    // Three full steps and one sample make 145. The fourth step would cover 144 to 192, so the
    // segment must end at the clip's length and not at the step's end.
    e.numSamples = 48 * 3 + 1;
    e.levels = {0, 0, 0, 1};
    // The parentheses around the expected value keep the commas inside its braces from being read
    // as separators between macro arguments.
    EXPECT_EQ(vorn::findSegments(e, settings(-20, 0, 0, 0, true)), (Segments{{144, 145}}));
}

TEST(FindSegments, ConvertsMillisecondsWithTheClipRate)
{
    // At 48 kHz the defaults mean a pre-roll of 480, a tail of 7200 and a gap of 9600 samples.
    vorn::Envelope e;
    e.sampleRate = 48000.0;
    e.samplesPerStep = 48;
    // 1000 steps of 48 samples are one second of silence, into which three single steps of sound
    // are set.
    e.levels.assign(1000, 0.0f);
    e.numSamples = 48 * 1000;
    e.levels[100] = 1.0f; // samples 4800..4848
    e.levels[400] = 1.0f; // samples 19200..19248: 19200 - 480 - (4848 + 7200) = 6672 < 9600
    e.levels[900] = 1.0f; // samples 43200..43248: 43200 - 480 - (19248 + 7200) = 16272

    // Pre-roll, tail, gap and threshold stay at their defaults, so changing a default changes the
    // numbers expected here.
    vorn::Settings s;
    s.allSilences = true;
    // The first two sounds join: 4800 - 480 = 4320 to 19248 + 7200 = 26448. The third starts at
    // 43200 - 480 = 42720, and its tail would reach 50448, so it is cut at the clip's 48000
    // samples.
    EXPECT_EQ(vorn::findSegments(e, s), (Segments{{4320, 26448}, {42720, 48000}}));
}

TEST(FindSegments, IgnoresFadeTrimAndSlices)
{
    const auto e = envelopeAt1kHz(workedLevels);
    // A gap of 1 gives the two segments [1, 5) and [6, 9), so the comparison is not between two
    // empty results.
    auto base = settings(-20, 1, 1, 1, true);
    auto changed = base;
    changed.fadeMs = 40.0f;
    // Segments are found the same way with trimming off; whether they are applied is not decided
    // in findSegments.
    changed.trimOn = false;
    changed.slices = true;
    EXPECT_EQ(vorn::findSegments(e, base), vorn::findSegments(e, changed));
}

TEST(SamplesPerStep, IsOneMillisecondRoundedAndNeverBelowOne)
{
    // 1.5 samples round up to 2 and 1.4 down to 1. A rate of 0 still gives 1, since findSegments
    // returns nothing for a step of 0 samples.
    const std::vector<std::pair<double, int32_t>> table{{44100.0, 44}, {48000.0, 48}, {96000.0, 96},
                                                        {1000.0, 1},   {1500.0, 2},   {1400.0, 1},
                                                        {0.0, 1}};
    for (const auto& [rate, expected] : table)
        EXPECT_EQ(vorn::samplesPerStepFor(rate), expected) << rate;
}

} // namespace
