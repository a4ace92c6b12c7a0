/*
 * Drives a clip track directly, without window or timeline except in the last test, and checks
 * what it reports back. Each test builds its own track from generated recordings, which at the
 * default 48000 Hz make one second 48000 samples. Adding a clip returns an empty string on success
 * or the reason for refusal. Analysis results arrive later through the message loop, so tests that
 * need kept parts or a finished drawing pump it first.
 */
#include "app/zr-tarrow/edit/TrackTimeline.h"
#include "ara/ObjectsByRef.h"
#include "tests/edit/EditFixture.h"
#include "tests/support/LockHolder.h"

namespace vorntest
{
namespace
{

using EditTrackTest = EditFixture;

TEST_F(EditTrackTest, ClipsSitBackToBackAsTheyComeAndGo)
{
    zrtarrow::EditTrack track;
    ASSERT_EQ(track.addClip(makeRecording("a.wav", 1.0)), "");
    ASSERT_EQ(track.addClip(makeRecording("b.wav", 0.5)), "");
    ASSERT_EQ(track.addClip(makeRecording("c.wav", 0.25)), "");
    ASSERT_EQ(track.addClip(makeRecording("elsewhere/a.wav", 0.25), 1), ""); // the same name
    // This reference is read again after removeClip below, so the test relies on getClips giving
    // the track's live list; a copy would still begin with "a".
    const auto& clips = track.getClips();
    ASSERT_EQ(clips.size(), 4u);
    EXPECT_EQ(clips[1].name, "a 2");
    // The four clips last 48000, 12000, 24000 and 12000 samples in track order, which puts them at
    // 0, 48000, 60000 and 84000 and ends the track at 96000.
    EXPECT_EQ(clips[1].start, 48000);
    EXPECT_EQ(clips[2].start, 60000);
    EXPECT_EQ(track.getLength(), 96000);

    track.removeClip(0);
    EXPECT_EQ(clips[0].name, "a 2");
    EXPECT_EQ(clips[0].start, 0);
    EXPECT_EQ(clips[1].start, 12000);
    EXPECT_EQ(track.getLength(), 48000);
    // The plug-in plays what the host's regions say.
    auto* region = vornara::objectOf(track.getDocument().plugInRef(clips[1].region));
    ASSERT_NE(region, nullptr);
    // Region times are in seconds: sample 12000 at 48000 Hz is 0.25.
    EXPECT_DOUBLE_EQ(region->getStartInPlaybackTime(), 0.25);
}

TEST_F(EditTrackTest, TheEditorShowsTheSelectedClip)
{
    zrtarrow::EditTrack track;
    ASSERT_EQ(track.addClip(makeRecording("first.wav")), "");
    ASSERT_EQ(track.addClip(makeRecording("second.wav")), "");
    track.select(1);
    EXPECT_EQ(track.getProcessor().getDisplay().name, "second");
    track.select(0);
    EXPECT_EQ(track.getProcessor().getDisplay().name, "first");

    // Removing the shown clip leaves nothing selected; one before it moves the selection.
    track.select(1);
    // The selected clip slides from index 1 to 0 here, so the next removal of index 0 takes the
    // shown clip itself.
    track.removeClip(0);
    EXPECT_EQ(track.getSelected(), 0);
    track.removeClip(0);
    EXPECT_EQ(track.getSelected(), -1);
}

TEST_F(EditTrackTest, RefusedRecordingsSayWhyAndLeaveTheTrackAlone)
{
    zrtarrow::EditTrack track;
    // This clip has to be in first: the 44100 Hz case is refused because it differs from the 48000
    // Hz already on the track.
    ASSERT_EQ(track.addClip(makeRecording("at48.wav")), "");
    const auto notAudio = folder.getFile().getChildFile("notes.wav");
    notAudio.replaceWithText("not audio");
    const struct
    {
        juce::File file;
        const char* says;
    } cases[] = {
        {folder.getFile().getChildFile("gone.wav"), "no such file"},
        {notAudio, "is not audio"},
        {makeRecording("at44.wav", 0.1, 44100.0), "one sample rate"},
        {folder.getFile(), "folder"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(track.addClip(c.file).contains(c.says)) << c.says;
    EXPECT_EQ(track.getClips().size(), 1u);
}

TEST_F(EditTrackTest, AClipsSettingsTravelThroughItsArchive)
{
    zrtarrow::EditTrack track;
    ASSERT_EQ(track.addClip(makeRecording("a.wav")), "");
    auto controls = track.getControls(0);
    controls.thresholdDb = -33.0f;
    controls.allSilences = true;
    track.setControls(0, controls);
    const auto archive = track.storeClip(0);
    const auto id = track.getClips()[0].persistentId;

    zrtarrow::EditTrack other;
    // The clip in the second track takes the first one's persistentId, so the archive is restored
    // to a clip of the same identity.
    ASSERT_EQ(other.addClip(makeRecording("a.wav"), -1, id), "");
    ASSERT_TRUE(other.restoreClip(0, archive));
    EXPECT_EQ(other.getControls(0).thresholdDb, -33.0f);
    EXPECT_TRUE(other.getControls(0).allSilences);
    EXPECT_FALSE(other.restoreClip(0, juce::MemoryBlock("garbage", 7)));
}

TEST_F(EditTrackTest, KeptPartsArriveFromThePlugIn)
{
    zrtarrow::EditTrack track;
    ASSERT_EQ(track.addClip(makeRecording("a.wav")), "");
    ASSERT_TRUE(pumpUntil([&] { return analysed(track); }));
    const auto segments = track.getSegments(0);
    ASSERT_EQ(segments->size(), 1u);
    EXPECT_NEAR(static_cast<double>((*segments)[0].start), 12000.0, 1000.0);
    // The tone stops at 36000, and the kept part is expected to run on for 7200 samples, 150 ms,
    // to about 43200.
    EXPECT_NEAR(static_cast<double>((*segments)[0].end), 36000.0 + 7200.0, 1000.0);
}

// The track repaints as the playhead moves; the renderer only tries the lock that guards a
// clip's envelope, so a repaint of a track it has drawn already must not take it.
TEST_F(EditTrackTest, ARepaintLeavesTheClipsDataLockAlone)
{
    zrtarrow::EditTrack track;
    ASSERT_EQ(track.addClip(makeRecording("a.wav")), "");
    ASSERT_TRUE(pumpUntil([&] { return analysed(track); }));
    zrtarrow::TrackTimeline timeline(track);
    timeline.setSize(600, 110);
    // Painted before the lock is held, so the track has already been drawn once when the second
    // snapshot is taken.
    const auto first = timeline.createComponentSnapshot(timeline.getLocalBounds());

    auto* source = vornara::objectOf(track.getDocument().plugInRef(track.getClips()[0].source));
    juce::Image again;
    {
        LockHolder holder(source->dataLock);
        timeline.setPlayhead(24000, false);
        again = timeline.createComponentSnapshot(timeline.getLocalBounds());
        EXPECT_FALSE(holder.release()) << "the repaint waited for the clip's data lock";
    }
    int changed = 0;
    for (int y = 0; y < first.getHeight(); ++y)
        for (int x = 0; x < first.getWidth(); ++x)
            changed += first.getPixelAt(x, y) != again.getPixelAt(x, y) ? 1 : 0;
    EXPECT_GT(changed, 0) << "the playhead moved";
    // A moved playhead touches two places, the old and the new, each allowed a strip 12 pixels
    // wide: 2 * 110 * 12 = 2640 of the 66000 pixels.
    EXPECT_LT(changed, 2 * first.getHeight() * 12) << "only the playhead moved";
}

} // namespace
} // namespace vorntest
