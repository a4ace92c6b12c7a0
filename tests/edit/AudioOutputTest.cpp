#include "app/zr-tarrow/edit/AudioOutput.h"
#include "tests/edit/EditFixture.h"
#include "tests/support/AllocationCounter.h"

#include <atomic>
#include <thread>

namespace vorntest
{
namespace
{

using AudioOutputTest = EditFixture;

constexpr int blockSize = 480;

// The device's calls without a device: blocks played one after another into the buffer.
void play(zrtarrow::AudioOutput& output, juce::AudioBuffer<float>& played)
{
    for (int b = 0; b < played.getNumSamples() / blockSize; ++b)
    {
        float* channels[] = {played.getWritePointer(0, b * blockSize),
                             played.getWritePointer(1, b * blockSize)};
        output.renderBlock(channels, 2, blockSize);
    }
}

void play(zrtarrow::AudioOutput& output, int numBlocks)
{
    juce::AudioBuffer<float> played(2, numBlocks * blockSize);
    play(output, played);
}

TEST_F(AudioOutputTest, PlaysTheTrackTrimmedThroughTheProcessorWithoutAllocating)
{
    zrtarrow::EditTrack track;
    const auto recording = makeRecording("a.wav");
    ASSERT_EQ(track.addClip(recording), "");
    ASSERT_EQ(track.addClip(makeRecording("b.wav")), "");
    ASSERT_TRUE(pumpUntil([&] { return analysed(track); }));

    zrtarrow::AudioOutput output(track);
    output.trackChanged();
    output.prepare(48000.0, blockSize);
    output.setPlaying(true);
    play(output, 1); // the processor's first block may set itself up

    output.setPlayheadSamples(0);
    juce::AudioBuffer<float> played(2, 96000);
    allocations::countOnThisThread(true);
    play(output, played);
    allocations::countOnThisThread(false);
    EXPECT_EQ(allocations::allocated(), 0);
    EXPECT_EQ(allocations::freed(), 0);

    // Stopped at the end, after every sample of both clips.
    EXPECT_FALSE(output.isPlaying());
    EXPECT_EQ(output.getPlayheadSamples(), 96000);

    // Inside a kept part the recording comes out as it is, on both channels; the silences
    // before it are cut.
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(recording));
    juce::AudioBuffer<float> original(1, 48000);
    reader->read(&original, 0, 48000, 0, true, false);
    for (const int offset : {0, 48000})
        for (int i = 15000; i < 30000; i += 997)
        {
            EXPECT_EQ(played.getSample(0, offset + i), original.getSample(0, i)) << offset + i;
            EXPECT_EQ(played.getSample(1, offset + i), original.getSample(0, i)) << offset + i;
        }
    EXPECT_EQ(played.getMagnitude(0, 0, 10000), 0.0f);
    EXPECT_EQ(played.getMagnitude(0, 48000, 10000), 0.0f);
    EXPECT_GT(played.getMagnitude(0, 48000 + 15000, 1000), 0.1f);
}

// The audio thread plays on while the user adds and removes clips: it neither allocates nor
// meets a list of clips half changed (ThreadSanitizer sees the latter).
TEST_F(AudioOutputTest, PlaysOnWhileClipsComeAndGo)
{
    zrtarrow::EditTrack track;
    const auto recording = makeRecording("a.wav", 0.2);
    ASSERT_EQ(track.addClip(recording), "");
    zrtarrow::AudioOutput output(track);
    output.trackChanged();
    output.prepare(48000.0, blockSize);
    output.setPlaying(true);
    play(output, 1);

    std::atomic<bool> stop{false};
    std::atomic<long long> allocated{0};
    std::thread audio(
        [&]
        {
            juce::AudioBuffer<float> block(2, blockSize);
            allocations::countOnThisThread(true);
            const auto before = allocations::allocated();
            while (!stop)
            {
                output.setPlayheadSamples(0);
                float* channels[] = {block.getWritePointer(0), block.getWritePointer(1)};
                output.renderBlock(channels, 2, blockSize);
            }
            allocated = allocations::allocated() - before;
            allocations::countOnThisThread(false);
        });
    for (int round = 0; round < 40; ++round)
    {
        ASSERT_EQ(track.addClip(recording, 0), "");
        track.removeClip(1);
    }
    stop = true;
    audio.join();
    EXPECT_EQ(allocated, 0);
    EXPECT_EQ(track.getClips().size(), 1u);
}

TEST_F(AudioOutputTest, StoppedItHoldsItsPlaceAndAMoveWinsOverTheAdvance)
{
    zrtarrow::EditTrack track;
    ASSERT_EQ(track.addClip(makeRecording("a.wav")), "");
    zrtarrow::AudioOutput output(track);
    output.trackChanged();
    output.prepare(48000.0, blockSize);

    output.setPlayheadSamples(1000);
    play(output, 3);
    EXPECT_EQ(output.getPlayheadSamples(), 1000);

    output.setPlaying(true);
    play(output, 2);
    EXPECT_EQ(output.getPlayheadSamples(), 1000 + 2 * blockSize);
    output.setPlayheadSamples(24000);
    play(output, 1);
    EXPECT_EQ(output.getPlayheadSamples(), 24000 + blockSize);

    // Play at the end starts again from the beginning.
    output.setPlaying(false);
    output.setPlayheadSamples(48000);
    output.setPlaying(true);
    EXPECT_EQ(output.getPlayheadSamples(), 0);
}

} // namespace
} // namespace vorntest
