#include "app/zr-tarrow/edit/TrackJob.h"
#include "tests/edit/EditFixture.h"

namespace vorntest
{
namespace
{

class TrackJobTest : public EditFixture
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(track.addClip(makeRecording("a.wav")), "");
        ASSERT_EQ(track.addClip(makeRecording("b.wav")), "");
    }

    // Runs the job to its end; what it said.
    juce::String run(zrtarrow::TrackJob::Kind kind, const juce::File& target)
    {
        juce::String said;
        zrtarrow::TrackJob job(track, kind, target,
                               [&](bool ok, juce::String message)
                               { said = (ok ? "ok: " : "failed: ") + message; });
        EXPECT_TRUE(pumpUntil([&] { return !job.step(); }));
        EXPECT_TRUE(said.startsWith("failed") || job.progress == 1.0);
        return said;
    }

    zrtarrow::EditTrack track;
};

// Whether the user is hearing the cuts or not, the file is the trimmed track.
TEST_F(TrackJobTest, RendersTheWholeTrackTrimmed)
{
    for (const bool listening : {false, true})
    {
        SCOPED_TRACE(listening ? "hearing the cuts" : "hearing the track");
        track.getProcessor().setListeningToCuts(listening);
        const auto out = folder.getFile().getChildFile("track.wav");
        EXPECT_TRUE(run(zrtarrow::TrackJob::Kind::render, out).startsWith("ok"));
        EXPECT_EQ(track.getProcessor().isListeningToCuts(), listening);

        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(out));
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->lengthInSamples, 96000);
        EXPECT_EQ(reader->bitsPerSample, 24u);
        juce::AudioBuffer<float> rendered(1, 96000), original(1, 48000);
        reader->read(&rendered, 0, 96000, 0, true, false);
        std::unique_ptr<juce::AudioFormatReader> source(
            formats.createReaderFor(folder.getFile().getChildFile("b.wav")));
        source->read(&original, 0, 48000, 0, true, false);
        EXPECT_EQ(rendered.getMagnitude(0, 48000, 10000), 0.0f); // cut
        for (int i = 15000; i < 30000; i += 997)
            EXPECT_NEAR(rendered.getSample(0, 48000 + i), original.getSample(0, i), 1e-6) << i;
    }
}

TEST_F(TrackJobTest, ExportsEveryClipTrimmed)
{
    const auto out = folder.getFile().getChildFile("exports");
    out.createDirectory();
    EXPECT_TRUE(run(zrtarrow::TrackJob::Kind::exportClips, out).startsWith("ok"));
    EXPECT_TRUE(out.getChildFile("a vorn.wav").existsAsFile());
    EXPECT_TRUE(out.getChildFile("b vorn.wav").existsAsFile());
    EXPECT_EQ(track.getSelected(), -1); // as before
}

TEST_F(TrackJobTest, ARenderThatCannotBeWrittenLeavesTheOldFile)
{
    const auto out = folder.getFile().getChildFile("missing folder/track.wav");
    EXPECT_TRUE(run(zrtarrow::TrackJob::Kind::render, out).startsWith("failed: Cannot write"));
    EXPECT_FALSE(out.exists());
}

} // namespace
} // namespace vorntest
