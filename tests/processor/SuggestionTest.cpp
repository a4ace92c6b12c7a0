/*
 * Checks the threshold suggestion the processor offers for the clip it shows, using audio whose
 * noise floor and tone level are known beforehand. The path is the same each time: bind, add a
 * source and a region, hand the region to the playback renderer, analyse, then read the suggestion
 * from getDisplay. Changing the region's range afterwards must change the answer without a new
 * analysis.
 */
#include "tests/processor/BoundProcessorFixture.h"

#include <cmath>
#include <random>

namespace
{

using Suggestion = vorntest::BoundProcessorFixture;

constexpr double rate = 48000.0;
constexpr float floorPeak = 0.001f; // -60 dBFS

// Four seconds of white noise peaking at -60 dBFS, with a -12 dBFS tone from 1.0 to 1.5 s and
// from 2.5 to 3.0 s.
std::vector<float> takeOverKnownFloor()
{
    std::mt19937 random(18);
    std::uniform_real_distribution<float> noise(-floorPeak, floorPeak);
    std::vector<float> samples(static_cast<size_t>(4.0 * rate));
    for (size_t i = 0; i < samples.size(); ++i)
    {
        const double t = static_cast<double>(i) / rate;
        // At 440 Hz all four edges fall on whole cycles (440, 660, 1100 and 1320), so the tone
        // starts and stops at zero without a click.
        const bool sounding = (t >= 1.0 && t < 1.5) || (t >= 2.5 && t < 3.0);
        samples[i] =
            noise(random) +
            (sounding ? 0.25f * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * t)) : 0.0f);
    }
    return samples;
}

// Start and duration are the same in both time lines, so the clip is neither shifted against its
// audio nor stretched.
arahost::RegionOptions range(double start, double duration)
{
    arahost::RegionOptions options;
    options.startInModificationTime = start;
    options.startInPlaybackTime = start;
    options.durationInModificationTime = duration;
    options.durationInPlaybackTime = duration;
    return options;
}

TEST_F(Suggestion, TheShownClipGetsItsOwnOnceAnalysedAndAgainWhenItsRangeChanges)
{
    auto& instance = bind({true, false, false});
    const auto source = addSource(memoryAudio({takeOverKnownFloor()}, rate));
    const auto region = addRegion(source, 0.0, 4.0);
    instance.addToPlaybackRenderer(region);
    EXPECT_FALSE(processor->getDisplay().suggestion) << "nothing before the analysis";

    analyse(source);
    auto suggestion = processor->getDisplay().suggestion;
    ASSERT_TRUE(suggestion);
    ASSERT_TRUE(suggestion->hasSuggestion()) << vorn::describe(suggestion->missing);
    EXPECT_NEAR(suggestion->noiseFloorDb, -60.0f, 1.5f);
    EXPECT_NEAR(suggestion->soundLevelDb, -12.0f, 1.5f);
    // The threshold must lie above the floor, but within 10 dB of it, far below the tone at -12
    // dB.
    EXPECT_GT(suggestion->thresholdDb, -60.0f);
    EXPECT_LT(suggestion->thresholdDb, -50.0f);

    // Only the noise before the first tone: nothing tells sound from the floor.
    document->updateRegion(region, range(0.0, 0.9));
    // Runs the controller's timer step by hand, so the test need not wait for a real timer.
    controller()->timerCallback();
    suggestion = processor->getDisplay().suggestion;
    ASSERT_TRUE(suggestion);
    EXPECT_FALSE(suggestion->hasSuggestion());
    EXPECT_NEAR(suggestion->noiseFloorDb, -60.0f, 1.5f);

    // This range runs from 0.5 to 2.0 s and so holds the whole first tone with noise on both
    // sides.
    document->updateRegion(region, range(0.5, 1.5));
    controller()->timerCallback();
    suggestion = processor->getDisplay().suggestion;
    ASSERT_TRUE(suggestion);
    EXPECT_TRUE(suggestion->hasSuggestion()) << vorn::describe(suggestion->missing);
}

TEST_F(Suggestion, AClipOfDigitalSilenceHasNoneAndSaysWhy)
{
    auto& instance = bind({true, false, false});
    const auto source = addSource(memoryAudio({std::vector<float>(48000, 0.0f)}, rate));
    instance.addToPlaybackRenderer(addRegion(source, 0.0, 1.0));
    analyse(source);
    const auto suggestion = processor->getDisplay().suggestion;
    // Present but without a threshold: an empty optional means not analysed yet, while a set one
    // can still carry the reason why there is none.
    ASSERT_TRUE(suggestion);
    EXPECT_EQ(suggestion->missing, vorn::NoSuggestion::digitalSilence);
}

} // namespace
