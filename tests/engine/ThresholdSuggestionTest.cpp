/*
 * Checks vorn::suggestThreshold from two sides: on generated corpus clips, where the suggestion is
 * judged by what segment finding then keeps and cuts, and on small hand-built envelopes with exact
 * expectations. For the corpus, a recipe becomes a clip, the clip an envelope, the envelope a
 * suggestion, and findSegments with that threshold gives the segments that are scored against the
 * clip's known sound and gaps. The hand-built envelopes skip audio altogether and cover the
 * reasons for having no suggestion, unusual material, the limits of the threshold and ranges
 * outside the source.
 */
#include "engine/ThresholdSuggestion.h"
#include "engine/FindSegments.h"
#include "tests/engine/ThresholdCorpus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

using corpus::Noise;

// Everything but these two fields keeps its default, so runs with different thresholds differ in
// nothing else.
vorn::Settings withThreshold(float thresholdDb)
{
    vorn::Settings s;
    s.thresholdDb = thresholdDb;
    s.allSilences = true; // pauses in the middle are what a threshold has to tell apart
    return s;
}

// Rounds to the nearest sample: 20 ms is 882 samples at 44.1 kHz and 960 at 48 kHz.
long long samplesOf(double ms, double rate)
{
    return std::llround(ms * 0.001 * rate);
}

// The length from which a gap counts is built from the same settings that segment finding uses, so
// the score doesn't blame a threshold for pauses the controls would leave alone. The last argument
// sets the shortest cut at 20 ms.
corpus::Outcome outcomeWith(const corpus::Clip& clip, const vorn::Envelope& e, float thresholdDb)
{
    const vorn::Settings s = withThreshold(thresholdDb);
    const long long cuttable = samplesOf(s.gapMs + s.tailMs + s.preRollMs, e.sampleRate);
    return corpus::judge(clip, vorn::findSegments(e, s), cuttable, samplesOf(20, e.sampleRate));
}

// Every noise from -80 to -30 dBFS under sound from -30 to -6 dBFS, mono and stereo, at 44.1 and
// 48 kHz. Every suggestion keeps the sound; where the sound stands 24 dB or more above the floor
// there is one, and it also cuts the pauses. The fixed default is printed beside it.
TEST(ThresholdSuggestion, KeepsSoundAndCutsPausesOverEveryNoiseFloor)
{
    const Noise noises[] = {Noise::white, Noise::pink, Noise::hum50, Noise::hum60,
                            Noise::roomWithBreaths};
    const float floors[] = {-80, -70, -60, -50, -44, -40, -35, -30};
    const float sounds[] = {-30, -18, -6};

    std::printf("%-12s %6s %6s %3s %6s | %7s %7s %8s %8s | %8s %8s\n", "noise", "floor", "sound",
                "ch", "kHz", "floor~", "thresh", "kept%", "gapsCut%", "kept-45", "cut-45");
    // The seed also picks the format. Four seeds in a row cover mono and stereo at both rates: 1
    // is stereo at 48 kHz, 2 mono at 44.1, 3 stereo at 44.1, 4 mono at 48. With three sound levels
    // in the inner loop, each level meets all four formats within four floors.
    uint32_t seed = 1;
    for (const Noise noise : noises)
        for (const float floorDb : floors)
            for (const float soundDb : sounds)
            {
                corpus::ClipRecipe recipe;
                recipe.noise = noise;
                recipe.floorDb = floorDb;
                recipe.soundDb = soundDb;
                recipe.channels = 1 + static_cast<int>(seed % 2);
                recipe.sampleRate = (seed / 2) % 2 == 0 ? 48000.0 : 44100.0;
                // Must stay after the two lines above, which derive the format from the same seed
                // before it moves on.
                recipe.seed = seed++;
                const corpus::Clip clip = corpus::makeClip(recipe);
                const vorn::Envelope e = corpus::envelopeOf(clip.channels, recipe.sampleRate);
                const vorn::ThresholdSuggestion s = vorn::suggestThreshold(e, 0, e.numSamples);
                // Only printed for comparison; no expectation depends on it.
                const corpus::Outcome fixed = outcomeWith(clip, e, -45.0f);
                // The limit is inclusive: sound at -6 over a floor of -30 is exactly 24 dB and
                // counts as clear, while -18 over -40 is 22 dB and doesn't.
                const bool clear = soundDb - floorDb >= 24.0f;

                if (!s.hasSuggestion())
                {
                    std::printf("%-12s %6.0f %6.0f %3d %6.1f | %7.1f %7s %8s %8s | %8.2f %8.1f\n",
                                corpus::nameOf(noise), floorDb, soundDb, recipe.channels,
                                recipe.sampleRate / 1000, s.noiseFloorDb, "none", "-", "-",
                                100 * fixed.soundKept, 100 * fixed.gapsCut);
                    // Having no suggestion is acceptable only for clips that aren't clear. The
                    // rest of the loop body needs a threshold, so it is skipped.
                    EXPECT_FALSE(clear)
                        << corpus::nameOf(noise) << " floor " << floorDb << " sound " << soundDb
                        << ": " << vorn::describe(s.missing);
                    continue;
                }
                const corpus::Outcome o = outcomeWith(clip, e, s.thresholdDb);
                std::printf("%-12s %6.0f %6.0f %3d %6.1f | %7.1f %7.1f %8.2f %8.1f | %8.2f %8.1f\n",
                            corpus::nameOf(noise), floorDb, soundDb, recipe.channels,
                            recipe.sampleRate / 1000, s.noiseFloorDb, s.thresholdDb,
                            100 * o.soundKept, 100 * o.gapsCut, 100 * fixed.soundKept,
                            100 * fixed.gapsCut);
                EXPECT_GE(s.thresholdDb, -70.0f);
                EXPECT_LE(s.thresholdDb, -10.0f);
                // Holds for unclear clips too: a suggestion may be missing, but one that is given
                // may lose at most a thousandth of the sound.
                EXPECT_GE(o.soundKept, 0.999)
                    << corpus::nameOf(noise) << " floor " << floorDb << " sound " << soundDb;
                if (clear)
                {
                    EXPECT_GE(o.gapsCut, 0.9)
                        << corpus::nameOf(noise) << " floor " << floorDb << " sound " << soundDb;
                    EXPECT_NEAR(s.noiseFloorDb, floorDb, 3.0f) << corpus::nameOf(noise);
                }
            }
}

// One level per sample at 1000 Hz makes index, sample position and millisecond the same number, so
// the tests can write ranges in milliseconds.
vorn::Envelope at1kHz(std::vector<float> levels)
{
    vorn::Envelope e;
    e.sampleRate = 1000.0;
    e.samplesPerStep = 1;
    // Taken before the move below, which leaves the parameter without its levels.
    e.numSamples = static_cast<long long>(levels.size());
    e.levels = std::move(levels);
    return e;
}

// A steady floor with bursts every other second; the pieces below are built from it.
std::vector<float> speechOver(float floor, float sound, int seconds)
{
    std::vector<float> levels;
    for (int ms = 0; ms < seconds * 1000; ++ms)
    {
        // Speech fills the first 600 ms of each odd second: 1000 to 1599 is speech, 1600 to 2999
        // is floor.
        const bool talking = (ms / 1000) % 2 == 1 && ms % 1000 < 600;
        // A repeatable ripple instead of random noise: the remainder runs through 0 to 12, so
        // levels lie between 1 and about 1.28 times nominal, some 2.1 dB, inside the 3 dB
        // tolerances below. The int product holds for up to 271 seconds.
        const float wobble = 1.0f + 0.3f * static_cast<float>((ms * 7919) % 13) / 13.0f;
        levels.push_back(talking ? sound * wobble : floor * wobble);
    }
    return levels;
}

struct MissingCase
{
    const char* name;
    vorn::Envelope envelope;
    vorn::NoSuggestion expected;
};

// The tone and the room tone share one reason although one is loud and the other faint: neither
// has a part that stands clearly below the rest. The room tone varies by only about 3 dB.
TEST(ThresholdSuggestion, SaysWhyItHasNone)
{
    std::vector<float> tone(5000, 0.3f);
    std::vector<float> noiseOnly(5000);
    for (std::size_t i = 0; i < noiseOnly.size(); ++i)
        noiseOnly[i] = 0.001f * (1.0f + 0.5f * static_cast<float>(i % 7) / 7.0f);
    const MissingCase cases[] = {
        {"no steps", at1kHz({}), vorn::NoSuggestion::empty},
        {"digital silence", at1kHz(std::vector<float>(3000, 0.0f)),
         vorn::NoSuggestion::digitalSilence},
        {"a steady tone without pauses", at1kHz(tone), vorn::NoSuggestion::noQuietStretch},
        {"room tone alone", at1kHz(noiseOnly), vorn::NoSuggestion::noQuietStretch},
    };
    for (const auto& c : cases)
    {
        const auto s = vorn::suggestThreshold(c.envelope, 0, c.envelope.numSamples);
        EXPECT_EQ(s.missing, c.expected) << c.name;
        EXPECT_FALSE(s.hasSuggestion()) << c.name;
        EXPECT_STRNE(vorn::describe(s.missing), "") << c.name;
    }
}

// Each row changes one thing about a clip of speech over a -60 dB floor; the suggestion stays
// between the floor and the speech.
TEST(ThresholdSuggestion, StaysBetweenFloorAndSpeech)
{
    const float floor = 0.001f; // -60 dBFS
    const float speech = 0.1f;  // -20 dBFS
    struct Row
    {
        const char* name;
        std::vector<float> levels;
        long long start, end; // the clip's range in the source
    };
    std::vector<Row> rows;
    rows.push_back({"plain", speechOver(floor, speech, 10), 0, 10000});

    // Placed in the pause of second 4, at nearly full scale. The 300 ms must not pull the sound
    // level away from the 3 seconds of speech.
    auto cough = speechOver(floor, speech, 10);
    for (int ms = 4100; ms < 4400; ++ms)
        cough[static_cast<std::size_t>(ms)] = 0.99f;
    rows.push_back({"a loud cough", cough, 0, 10000});

    // Speech is now 3 seconds out of 70, about 4 percent, and must still be found as the sound.
    auto tail = speechOver(floor, speech, 10);
    tail.insert(tail.end(), 60000, floor);
    rows.push_back({"a minute of room tone after", tail, 0, 70000});

    // The zeros must not be taken for the noise floor, which is still expected near -60 dB.
    auto zeros = speechOver(floor, speech, 10);
    zeros.insert(zeros.begin(), 2000, 0.0f);
    zeros.insert(zeros.end(), 3000, 0.0f);
    rows.push_back({"digital silence at both ends", zeros, 0, 15000});

    // At 0.006, about -44 dBFS, the breaths lie above the highest threshold accepted below, so
    // they must not push the suggestion up over themselves.
    auto breaths = speechOver(floor, speech, 10);
    for (int second = 0; second < 10; second += 2)
        for (int ms = 700; ms < 900; ++ms)
            breaths[static_cast<std::size_t>(second * 1000 + ms)] = 0.006f;
    rows.push_back({"breaths in the pauses", breaths, 0, 10000});

    std::vector<float> shortClip(800, floor);
    for (int ms = 300; ms < 600; ++ms)
        shortClip[static_cast<std::size_t>(ms)] = speech;
    rows.push_back({"shorter than a second", shortClip, 0, 800});

    // The clip uses only the second half of a source whose first half is much noisier.
    auto source = speechOver(0.03f, 0.5f, 10);
    auto second = speechOver(floor, speech, 10);
    source.insert(source.end(), second.begin(), second.end());
    // The noisy half has its floor near -30 dBFS, far from the -60 expected of the range.
    rows.push_back({"the clip's range, not the source", source, 10000, 20000});

    for (const auto& row : rows)
    {
        const auto s = vorn::suggestThreshold(at1kHz(row.levels), row.start, row.end);
        // Stops the test at the first row without a suggestion, since the levels compared next
        // would mean nothing.
        ASSERT_TRUE(s.hasSuggestion()) << row.name << ": " << vorn::describe(s.missing);
        EXPECT_NEAR(s.noiseFloorDb, -60.0f, 3.0f) << row.name;
        // Together with the next line this allows 2 to 12 dB above the nominal floor.
        EXPECT_GT(s.thresholdDb, -58.0f) << row.name;
        EXPECT_LT(s.thresholdDb, -48.0f) << row.name;
        EXPECT_NEAR(s.soundLevelDb, -20.0f, 3.0f) << row.name;
    }
}

// A threshold a little above either floor would fall outside -70 to -10 dB, so the exact limit is
// expected. The factor of 100 keeps speech 40 dB over the floor in both cases.
TEST(ThresholdSuggestion, KeepsWithinTheKnobsRange)
{
    // Float recordings go past full scale: sound 40 dB over a -10.5 dBFS floor.
    const float floors[] = {1.0e-5f, 0.3f}; // -100 and -10.5 dBFS
    const float expected[] = {-70.0f, -10.0f};
    for (int i = 0; i < 2; ++i)
    {
        const auto s =
            vorn::suggestThreshold(at1kHz(speechOver(floors[i], floors[i] * 100.0f, 10)), 0, 10000);
        ASSERT_TRUE(s.hasSuggestion()) << vorn::describe(s.missing);
        EXPECT_FLOAT_EQ(s.thresholdDb, expected[i]);
    }
}

// A range reaching past both ends must give the very same result as the whole source. One that
// starts at 5000 in a source of 4000 samples has nothing left and counts as empty.
TEST(ThresholdSuggestion, RangesPastTheSourceAreLimited)
{
    const auto e = at1kHz(speechOver(0.001f, 0.1f, 4));
    const auto inside = vorn::suggestThreshold(e, 0, e.numSamples);
    const auto past = vorn::suggestThreshold(e, -5000, e.numSamples * 10);
    EXPECT_EQ(past.missing, inside.missing);
    EXPECT_EQ(past.thresholdDb, inside.thresholdDb);
    EXPECT_EQ(vorn::suggestThreshold(e, 5000, 9000).missing, vorn::NoSuggestion::empty);
}

} // namespace
