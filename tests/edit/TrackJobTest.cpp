#include "app/zr-tarrow/edit/TrackJob.h"
#include "tests/edit/EditFixture.h"

#include <cmath>
#include <unistd.h>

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
    juce::String run(zrtarrow::TrackJob::Kind kind, const juce::File& target,
                     const zrtarrow::Options& options = {})
    {
        juce::String said;
        zrtarrow::TrackJob job(track, kind, target, options,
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

TEST_F(TrackJobTest, ExportsEveryClipTrimmedAtItsOwnDepth)
{
    const auto out = folder.getFile().getChildFile("exports");
    out.createDirectory();
    EXPECT_TRUE(run(zrtarrow::TrackJob::Kind::exportClips, out).startsWith("ok"));
    EXPECT_TRUE(out.getChildFile("b vorn.wav").existsAsFile());
    EXPECT_EQ(track.getSelected(), -1); // as before
    // The recordings are 16-bit, and so are their exports, as `zr-tarrow export` keeps them.
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader(
        formats.createReaderFor(out.getChildFile("a vorn.wav")));
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->bitsPerSample, 16u);
}

// The render's output is never one of the recordings, under any name: the recording stays as
// it was and the user hears why.
TEST_F(TrackJobTest, ARenderNeverReplacesARecording)
{
    const auto recording = folder.getFile().getChildFile("a.wav");
    const auto original = recording.loadFileAsString();
    const auto link = folder.getFile().getChildFile("link.wav");
    ASSERT_TRUE(recording.createSymbolicLink(link, true));
    const auto hard = folder.getFile().getChildFile("hard.wav");
    ASSERT_EQ(::link(recording.getFullPathName().toRawUTF8(), hard.getFullPathName().toRawUTF8()),
              0);
    for (const auto& target : {recording, link, hard})
    {
        SCOPED_TRACE(target.getFileName());
        const auto said = run(zrtarrow::TrackJob::Kind::render, target);
        EXPECT_TRUE(said.startsWith("failed: Nothing was rendered")) << said;
        EXPECT_TRUE(said.contains("one of the project's recordings")) << said;
        EXPECT_EQ(recording.loadFileAsString(), original);
    }
}

// Closing the gaps as the command line does: the kept parts back to back, or each pause from
// one sound to the next (tail and pre-roll included) kept as recorded, at most so many ms or a
// share of its length; a time map beside the render.
TEST_F(TrackJobTest, ARenderCanCloseOrShortenTheGaps)
{
    ASSERT_TRUE(pumpUntil([&] { return analysed(track); }));
    std::vector<vorn::Segment> kept;
    for (int i = 0; i < 2; ++i)
        for (const auto& s : *track.getSegments(i))
            kept.push_back({track.getClips()[static_cast<size_t>(i)].start + s.start,
                            track.getClips()[static_cast<size_t>(i)].start + s.end});
    ASSERT_EQ(kept.size(), 2u);
    const auto keptLength = (kept[0].end - kept[0].start) + (kept[1].end - kept[1].start);
    const auto samples = [](float ms) { return std::llround(ms * 0.001 * 48000.0); };
    const auto pause = kept[1].start + samples(track.getControls(1).preRollMs) -
                       (kept[0].end - samples(track.getControls(0).tailMs));
    const auto whole = kept[1].end - kept[0].start;
    const auto half = std::llround(static_cast<double>(pause) * 0.5);
    ASSERT_GT(half, 4800);

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const struct
    {
        const char* name;
        bool close;
        std::optional<float> maxGapMs, compressGaps;
        long long length;
    } cases[] = {{"closed", true, std::nullopt, std::nullopt, keptLength},
                 {"at most 100 ms", false, 100.0f, std::nullopt, whole - (pause - 4800)},
                 {"half of each", false, std::nullopt, 50.0f, whole - (pause - half)},
                 {"half, at most 100 ms", false, 100.0f, 50.0f, whole - (pause - 4800)}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        zrtarrow::Options options;
        options.closeGaps = c.close;
        options.maxGapMs = c.maxGapMs;
        options.compressGaps = c.compressGaps;
        const auto out = folder.getFile().getChildFile(juce::String(c.name) + ".wav");
        EXPECT_TRUE(run(zrtarrow::TrackJob::Kind::render, out, options).startsWith("ok"));
        std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(out));
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->lengthInSamples, c.length);
        EXPECT_TRUE(out.withFileExtension("timemap.tsv").existsAsFile());

        // The first kept part comes first, sample for sample.
        const auto middle = (kept[0].end - kept[0].start) / 2;
        juce::AudioBuffer<float> rendered(1, 2000), original(1, 2000);
        reader->read(&rendered, 0, 2000, middle, true, false);
        std::unique_ptr<juce::AudioFormatReader> source(
            formats.createReaderFor(folder.getFile().getChildFile("a.wav")));
        source->read(&original, 0, 2000, kept[0].start + middle, true, false);
        ASSERT_GT(original.getMagnitude(0, 2000), 0.1f);
        for (int i = 0; i < 2000; i += 97)
            EXPECT_NEAR(rendered.getSample(0, i), original.getSample(0, i), 1e-6) << i;
    }
}

// A render that keeps the pauses leaves no time map of an earlier one beside it, which would
// map audio that is no longer there.
TEST_F(TrackJobTest, ARenderThatKeepsThePausesRemovesAnEarlierTimeMap)
{
    const auto out = folder.getFile().getChildFile("track.wav");
    zrtarrow::Options closing;
    closing.maxGapMs = 100.0f;
    EXPECT_TRUE(run(zrtarrow::TrackJob::Kind::render, out, closing).startsWith("ok"));
    const auto timeMap = out.withFileExtension("timemap.tsv");
    ASSERT_TRUE(timeMap.existsAsFile());
    EXPECT_TRUE(run(zrtarrow::TrackJob::Kind::render, out).startsWith("ok"));
    EXPECT_TRUE(out.existsAsFile());
    EXPECT_FALSE(timeMap.exists());
}

TEST_F(TrackJobTest, ARenderThatCannotBeWrittenLeavesTheOldFile)
{
    const auto out = folder.getFile().getChildFile("missing folder/track.wav");
    // The parent folder is never created, so the output cannot be opened.
    EXPECT_TRUE(run(zrtarrow::TrackJob::Kind::render, out).startsWith("failed: Cannot write"));
    EXPECT_FALSE(out.exists());
}

} // namespace
} // namespace vorntest
