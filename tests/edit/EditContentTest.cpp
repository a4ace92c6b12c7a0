#include "app/zr-tarrow/edit/EditContent.h"
#include "tests/edit/EditFixture.h"

namespace vorntest
{
namespace
{

// The window's content without a window: two one-second clips on an 816-pixel track, so that
// each pixel of the timeline (after its 8-pixel margin) is 120 samples.
class EditContentTest : public EditFixture
{
protected:
    void SetUp() override
    {
        content.setSize(816, 800);
        EXPECT_TRUE(content
                        .addFiles({makeRecording("first.wav").getFullPathName(),
                                   makeRecording("second.wav").getFullPathName()})
                        .isEmpty());
    }

    void click(float x)
    {
        auto& timeline = content.getTimeline();
        const auto time = juce::Time::getCurrentTime();
        const juce::MouseEvent event(
            juce::Desktop::getInstance().getMainMouseSource(), {x, 50.0f}, {},
            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
            juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
            juce::MouseInputSource::defaultTiltY, &timeline, &timeline, time, {x, 50.0f}, time, 1,
            false);
        timeline.mouseDown(event);
    }

    zrtarrow::EditContent content;
};

TEST_F(EditContentTest, AClickOnAClipShowsItInTheEditorAndMovesThePlayhead)
{
    EXPECT_EQ(content.getTrack().getProcessor().getDisplay().name, "first");
    click(8.0f + 600.0f);
    EXPECT_EQ(content.getTrack().getSelected(), 1);
    EXPECT_EQ(content.getTrack().getProcessor().getDisplay().name, "second");
    EXPECT_EQ(content.getOutput().getPlayheadSamples(), 72000);
    EXPECT_EQ(content.getTitle(), "Untitled * - second - ZR Tarrow");
    // The editor is the one the processor made, showing the same clip.
    ASSERT_NE(content.getEditor(), nullptr);
    EXPECT_EQ(content.getEditor()->getAudioProcessor(), &content.getTrack().getProcessor());
}

TEST_F(EditContentTest, ThePlugInsPositionRequestsMoveThePlayhead)
{
    click(8.0f + 600.0f);
    content.getTrack().getProcessor().seekTo(0.25); // a click in its waveform
    content.timerCallback();
    EXPECT_EQ(content.getOutput().getPlayheadSamples(), 48000 + 12000);
}

TEST_F(EditContentTest, DroppedFilesBecomeClipsAndRemovedOnesGo)
{
    content.filesDropped({makeRecording("third.wav").getFullPathName(),
                          folder.getFile().getChildFile("gone.wav").getFullPathName()},
                         0, 0);
    ASSERT_EQ(content.getTrack().getClips().size(), 3u);
    EXPECT_EQ(content.getTrack().getClips()[2].name, "third");
    content.removeClip(0);
    ASSERT_EQ(content.getTrack().getClips().size(), 2u);
    EXPECT_EQ(content.getTrack().getClips()[0].name, "second");
    EXPECT_EQ(content.getTrack().getProcessor().getDisplay().name, "second");
}

TEST_F(EditContentTest, AChangedControlIsAnUnsavedChangeUntilSaved)
{
    const auto project = folder.getFile().getChildFile("p.zrtarrow");
    ASSERT_EQ(content.saveProject(project), "");
    EXPECT_FALSE(content.hasUnsavedChanges());
    EXPECT_EQ(content.getTitle(), "p - first - ZR Tarrow");

    auto controls = content.getTrack().getProcessor().getControls();
    controls.thresholdDb = -30.0f;
    content.getTrack().getProcessor().setControls(controls); // the editor's knob
    content.timerCallback();
    EXPECT_TRUE(content.hasUnsavedChanges());
    EXPECT_EQ(content.getTitle(), "p * - first - ZR Tarrow");
}

TEST_F(EditContentTest, UndoAndRedoReplayControlsAndClipsInOrder)
{
    auto& track = content.getTrack();
    auto& undo = content.getUndoManager();
    auto& processor = track.getProcessor();
    const auto original = processor.getControls();
    // One knob gesture: two changes a poll apart are one step.
    for (const float db : {-40.0f, -35.0f})
    {
        auto controls = processor.getControls();
        controls.thresholdDb = db;
        processor.setControls(controls);
        content.timerCallback();
    }
    const auto secondId = track.getClips()[1].persistentId;
    content.removeClip(1);
    ASSERT_EQ(track.getClips().size(), 1u);

    ASSERT_TRUE(undo.undo()); // the removal
    ASSERT_EQ(track.getClips().size(), 2u);
    EXPECT_EQ(track.getClips()[1].persistentId, secondId);
    EXPECT_EQ(track.getClips()[1].name, "second");
    ASSERT_TRUE(undo.undo()); // the gesture, whole
    EXPECT_EQ(track.getControls(0).thresholdDb, original.thresholdDb);
    content.timerCallback(); // an undo is not taken for a new change
    EXPECT_TRUE(undo.canRedo());
    ASSERT_TRUE(undo.undo()); // adding both recordings
    EXPECT_TRUE(track.getClips().empty());

    ASSERT_TRUE(undo.redo());
    ASSERT_TRUE(undo.redo());
    EXPECT_EQ(track.getControls(0).thresholdDb, -35.0f);
    ASSERT_TRUE(undo.redo());
    EXPECT_EQ(track.getClips().size(), 1u);
    EXPECT_FALSE(undo.canRedo());
}

// A project, then every way it can be damaged: each says what is wrong, and nothing is lost:
// the project that was open stays open, the file stays as it was, and a clip whose recording
// is missing keeps its settings in the project.
TEST_F(EditContentTest, DamagedProjectsSayWhatIsWrongAndLoseNothing)
{
    auto& track = content.getTrack();
    for (int i = 0; i < 2; ++i)
    {
        auto controls = track.getControls(i);
        controls.thresholdDb = i == 0 ? -31.0f : -32.0f;
        track.setControls(i, controls);
    }
    const auto good = folder.getFile().getChildFile("good.zrtarrow");
    ASSERT_EQ(content.saveProject(good), "");
    const auto text = good.loadFileAsString();
    const auto firstRecording = folder.getFile().getChildFile("first.wav");

    const struct
    {
        const char* name;
        juce::String contents;
        const char* says; // in the refusal, or in the notes when it opens
        bool opens;
    } cases[] = {
        {"truncated", text.substring(0, text.length() / 2), "damaged", false},
        {"not the format", "RIFF....WAVEfmt ", "is not a ZR Tarrow project", false},
        {"later version", text.replace("version=\"1\"", "version=\"2\""), "later version", false},
        {"missing recording", text, "'first.wav': no such file", true},
        {"unreadable archive", text.replaceSection(text.indexOf("archive=\"") + 9, 4, "!!!!"),
         "settings of 'first' could not be read", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        zrtarrow::EditContent opened;
        ASSERT_TRUE(opened.addFiles({folder.getFile().getChildFile("second.wav").getFullPathName()})
                        .isEmpty());
        const auto file = folder.getFile().getChildFile(juce::String(c.name) + ".zrtarrow");
        ASSERT_TRUE(file.replaceWithText(c.contents));
        const auto hidden = folder.getFile().getChildFile("hidden.wav");
        if (juce::String(c.name) == "missing recording")
        {
            ASSERT_TRUE(firstRecording.moveFileTo(hidden));
        }

        juce::StringArray notes;
        const auto error = opened.openProject(file, notes);
        EXPECT_TRUE((c.opens ? notes.joinIntoString("\n") : error).contains(c.says))
            << error << notes.joinIntoString("\n");
        EXPECT_EQ(file.loadFileAsString(), c.contents);
        if (!c.opens)
        {
            EXPECT_EQ(opened.getTrack().getClips().size(), 1u);
            continue;
        }
        // The other clip has its settings.
        const auto second = opened.getTrack().indexOf(track.getClips()[1].persistentId);
        ASSERT_GE(second, 0);
        EXPECT_EQ(opened.getTrack().getControls(second).thresholdDb, -32.0f);
        if (juce::String(c.name) != "missing recording")
            continue;

        // Saved again and reopened with the recording back, the missing clip has its own.
        const auto again = folder.getFile().getChildFile("again.zrtarrow");
        ASSERT_EQ(opened.saveProject(again), "");
        ASSERT_TRUE(hidden.moveFileTo(firstRecording));
        zrtarrow::EditContent reopened;
        ASSERT_EQ(reopened.openProject(again, notes), "");
        EXPECT_TRUE(notes.isEmpty()) << notes.joinIntoString("\n");
        const auto first = reopened.getTrack().indexOf(track.getClips()[0].persistentId);
        EXPECT_EQ(first, 0); // at its place
        ASSERT_GE(first, 0);
        EXPECT_EQ(reopened.getTrack().getControls(first).thresholdDb, -31.0f);
    }
}

} // namespace
} // namespace vorntest
