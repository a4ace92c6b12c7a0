#include "app/zr-tarrow/edit/EditContent.h"
#include "app/zr-tarrow/edit/TrackJob.h"
#include "common/VornDefaults.h"
#include "family/FamilyPalette.h"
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

    void click(float x) { content.getTimeline().mouseDown(eventAt({x, 50.0f}, {x, 50.0f})); }

    // A press at from, dragged to `to` and let go there.
    void drag(juce::Point<float> from, juce::Point<float> to)
    {
        auto& timeline = content.getTimeline();
        timeline.mouseDown(eventAt(from, from));
        for (int step = 1; step <= 4; ++step)
            timeline.mouseDrag(
                eventAt(from + (to - from) * (static_cast<float>(step) / 4.0f), from));
        timeline.mouseUp(eventAt(to, from));
    }

    juce::MouseEvent eventAt(juce::Point<float> at, juce::Point<float> downAt,
                             juce::ModifierKeys mods = {})
    {
        auto& timeline = content.getTimeline();
        const auto time = juce::Time::getCurrentTime();
        return juce::MouseEvent(
            juce::Desktop::getInstance().getMainMouseSource(), at, mods,
            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
            juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
            juce::MouseInputSource::defaultTiltY, &timeline, &timeline, time, downAt, time, 1,
            false);
    }

    juce::Image paintTimeline()
    {
        auto& timeline = content.getTimeline();
        juce::Image image(juce::Image::ARGB, timeline.getWidth(), timeline.getHeight(), true);
        juce::Graphics g(image);
        timeline.paintEntireComponent(g, true);
        return image;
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

// With no clip selected the editor shows the clip under the playhead, as it does in a DAW,
// and follows it as the playhead moves on; a selected clip stays shown wherever it plays.
TEST_F(EditContentTest, WithNothingSelectedTheEditorFollowsThePlayhead)
{
    auto& processor = content.getTrack().getProcessor();
    content.selectClip(-1);
    EXPECT_EQ(processor.getDisplay().name, "first");
    content.getOutput().setPlayheadSamples(72000); // as playing moves it
    content.timerCallback();
    EXPECT_EQ(processor.getDisplay().name, "second");
    EXPECT_EQ(content.getTitle(), "Untitled * - second - ZR Tarrow");
    // The track tells the time too.
    EXPECT_EQ(content.getTransport().getPosition(), "0:00:01.500");
    EXPECT_TRUE(content.getTransport().getSummary().startsWith("of 0:00:02.000, "))
        << content.getTransport().getSummary();
    content.moveTo(100);
    EXPECT_EQ(processor.getDisplay().name, "first");

    content.selectClip(1);
    content.getOutput().setPlayheadSamples(200);
    content.timerCallback();
    EXPECT_EQ(processor.getDisplay().name, "second");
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

// However small the content is made, the editor stays within its limits, and no size beyond
// them becomes the user's default.
TEST_F(EditContentTest, TheEditorKeepsWithinItsLimitsInAnyContent)
{
    for (const auto& size : {juce::Point<int>(300, 300), juce::Point<int>(5000, 4000)})
    {
        SCOPED_TRACE(size.toString());
        {
            zrtarrow::EditContent small;
            small.setSize(size.x, size.y);
            auto* editor = small.getEditor();
            ASSERT_NE(editor, nullptr);
            const auto* limits = editor->getConstrainer();
            ASSERT_NE(limits, nullptr);
            EXPECT_GE(editor->getWidth(), limits->getMinimumWidth());
            EXPECT_GE(editor->getHeight(), limits->getMinimumHeight());
            EXPECT_LE(editor->getWidth(), limits->getMaximumWidth());
            EXPECT_LE(editor->getHeight(), limits->getMaximumHeight());
            EXPECT_EQ(small.getMinimumSize().y, limits->getMinimumHeight() +
                                                    zrtarrow::EditContent::timelineHeight +
                                                    zrtarrow::EditContent::statusHeight);
        }
        const auto saved = vorndefaults::loadSize({0, 0});
        EXPECT_GE(saved.x, 480);
        EXPECT_GE(saved.y, 500);
        EXPECT_LE(saved.x, 2400);
        EXPECT_LE(saved.y, 1600);
    }
}

// One gesture, one step of undo, named after the control and the clip: a knob and then the
// mode switch, pre-roll and then tail, or two presses on one knob are steps of their own
// however quickly they follow. Recordings a window opens with are no step at all.
TEST_F(EditContentTest, EachGestureIsOneStepOfUndoNamedInTheMenu)
{
    auto& track = content.getTrack();
    auto& undo = content.getUndoManager();
    auto& processor = track.getProcessor();
    const auto original = processor.getControls();
    // The knobs save their values as the user's defaults, which other tests start from.
    const juce::ScopeGuard restoreDefaults{[&] { vorndefaults::save(original); }};
    const auto change = [&](auto edit)
    {
        auto controls = processor.getControls();
        edit(controls);
        processor.setControls(controls);
        content.timerCallback();
    };
    const auto press = [&]
    {
        auto* editor = content.getEditor();
        const auto time = juce::Time::getCurrentTime();
        const juce::MouseEvent event(
            juce::Desktop::getInstance().getMainMouseSource(), {10.0f, 10.0f}, {},
            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
            juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
            juce::MouseInputSource::defaultTiltY, editor, editor, time, {10.0f, 10.0f}, time, 1,
            false);
        content.getGestureWatcher().mouseDown(event);
        content.getGestureWatcher().mouseUp(event);
    };

    change([](vorn::Controls& c) { c.thresholdDb = -40.0f; });
    change([](vorn::Controls& c) { c.thresholdDb = -38.0f; }); // the same drag
    press();
    change([](vorn::Controls& c) { c.thresholdDb = -30.0f; }); // a second drag
    change([](vorn::Controls& c) { c.allSilences = !c.allSilences; });
    change([](vorn::Controls& c) { c.preRollMs = 50.0f; });
    change([](vorn::Controls& c) { c.tailMs = 300.0f; });
    change([](vorn::Controls& c) { c.depthDb = -20.0f; });
    change([](vorn::Controls& c) { c.roomTone = !c.roomTone; });

    const struct
    {
        const char* undoes;
        float threshold, preRoll, tail;
        bool allSilences;
    } steps[] = {
        {"Room Tone on first", -30.0f, 50.0f, 300.0f, !original.allSilences},
        {"Depth on first", -30.0f, 50.0f, 300.0f, !original.allSilences},
        {"Tail on first", -30.0f, 50.0f, original.tailMs, !original.allSilences},
        {"Pre-roll on first", -30.0f, original.preRollMs, original.tailMs, !original.allSilences},
        {"Mode on first", -30.0f, original.preRollMs, original.tailMs, original.allSilences},
        {"Threshold on first", -38.0f, original.preRollMs, original.tailMs, original.allSilences},
        {"Threshold on first", original.thresholdDb, original.preRollMs, original.tailMs,
         original.allSilences},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.undoes);
        EXPECT_EQ(undo.getUndoDescription(), step.undoes);
        ASSERT_TRUE(undo.undo());
        const auto now = track.getControls(0);
        EXPECT_EQ(now.thresholdDb, step.threshold);
        EXPECT_EQ(now.preRollMs, step.preRoll);
        EXPECT_EQ(now.tailMs, step.tail);
        EXPECT_EQ(now.allSilences, step.allSilences);
    }
    EXPECT_EQ(undo.getUndoDescription(), "Add first, second");
    EXPECT_EQ(undo.getRedoDescription(), "Threshold on first");

    // A window opened with recordings: its first undo has nothing to take back.
    zrtarrow::EditContent opened;
    ASSERT_TRUE(opened
                    .openFiles({folder.getFile().getChildFile("first.wav").getFullPathName(),
                                folder.getFile().getChildFile("second.wav").getFullPathName()})
                    .isEmpty());
    EXPECT_FALSE(opened.getUndoManager().canUndo());
    EXPECT_FALSE(opened.getUndoManager().undo());
    EXPECT_EQ(opened.getTrack().getClips().size(), 2u);
}

// The track in the kit's palette, following the plug-in's theme switch: each clip's waveform
// with the kept parts in the accent colour and the cut ones dimmed.
TEST_F(EditContentTest, TheTrackDrawsEachClipsWaveformInThePlugInsTheme)
{
    auto& track = content.getTrack();
    ASSERT_TRUE(pumpUntil([&] { return analysed(track) && track.getEnvelope(1) != nullptr; }));
    const auto segments = *track.getSegments(0);
    ASSERT_EQ(segments.size(), 1u);
    auto& timeline = content.getTimeline();
    const auto middleY = [&]
    {
        // The waveform's centre line: below the name, in the clip's box.
        return static_cast<int>(std::lround((timeline.getHeight() - 10 + 22) / 2.0 + 8.0));
    }();
    // x of the middle of the kept part and of the cut start of the first clip.
    const auto keptX = static_cast<int>(timeline.xOf((segments[0].start + segments[0].end) / 2));
    const auto cutX = static_cast<int>(timeline.xOf(segments[0].start / 2));
    for (const auto dark : {false, true})
    {
        SCOPED_TRACE(dark ? "dark" : "light");
        track.getProcessor().setDarkMode(dark);
        content.timerCallback();
        const auto palette = dark ? family::FamilyPalette::dark() : family::FamilyPalette::light();
        const auto image = paintTimeline();
        EXPECT_EQ(image.getPixelAt(2, timeline.getHeight() / 2), palette.backgroundLow);
        EXPECT_EQ(image.getPixelAt(keptX, middleY), palette.accent);
        const auto cut = image.getPixelAt(cutX, middleY);
        EXPECT_NE(cut, palette.accent);
        EXPECT_NE(cut.getHue(), palette.accent.getHue());

        // At twice the scale, as on a HiDPI screen, the track lands where it belongs.
        juce::Image doubled(juce::Image::ARGB, timeline.getWidth() * 2, timeline.getHeight() * 2,
                            true);
        {
            juce::Graphics g(doubled);
            g.addTransform(juce::AffineTransform::scale(2.0f));
            timeline.paintEntireComponent(g, true);
        }
        EXPECT_EQ(doubled.getPixelAt(4, timeline.getHeight()), palette.backgroundLow);
        EXPECT_EQ(doubled.getPixelAt(2 * keptX, 2 * middleY), palette.accent);
        EXPECT_EQ(doubled.getPixelAt(2 * keptX + 1, 2 * middleY + 1), palette.accent);
    }
    track.getProcessor().setDarkMode(false);
}

// Zoomed in around a point, the sample under it stays there; the wheel scrolls, and the view
// pages with the playhead while it plays unless the user scrolled; "fit" shows all again.
TEST_F(EditContentTest, TheTrackZoomsScrollsAndFollowsThePlayhead)
{
    auto& timeline = content.getTimeline();
    ASSERT_TRUE(timeline.isFit());
    const auto fitZoom = timeline.getZoom();
    const auto under = timeline.positionAt(300.0f);
    timeline.mouseWheelMove(
        eventAt({300.0f, 50.0f}, {300.0f, 50.0f}, juce::ModifierKeys::commandModifier),
        {0.0f, 0.5f, false, false, false});
    EXPECT_FALSE(timeline.isFit());
    EXPECT_GT(timeline.getZoom(), 3.0 * fitZoom);
    EXPECT_NEAR(static_cast<double>(timeline.positionAt(300.0f)), static_cast<double>(under),
                1.0 / timeline.getZoom() + 1.0);

    // Playing on past the right edge pages the view along.
    const auto before = timeline.getScroll();
    const auto ahead = timeline.positionAt(static_cast<float>(timeline.getWidth()) - 2.0f);
    timeline.setPlayhead(ahead, true);
    EXPECT_GT(timeline.getScroll(), before);
    EXPECT_GT(timeline.xOf(ahead), 0.0f);
    EXPECT_LT(timeline.xOf(ahead), static_cast<float>(timeline.getWidth()) * 0.5f);

    // Scrolled by the user, the view stays where it is put.
    timeline.mouseWheelMove(eventAt({300.0f, 50.0f}, {300.0f, 50.0f}),
                            {0.0f, 0.2f, false, false, false});
    const auto put = timeline.getScroll();
    timeline.setPlayhead(content.getTrack().getLength() - 10, true);
    EXPECT_EQ(timeline.getScroll(), put);

    timeline.zoomToFit();
    EXPECT_TRUE(timeline.isFit());
    EXPECT_EQ(timeline.getScroll(), 0.0);
    EXPECT_EQ(timeline.positionAt(8.0f + 600.0f), 72000);
}

// A clip dragged along the track moves among the others, back to back; dragged out of the
// track, it goes; each is one step of undo.
TEST_F(EditContentTest, ClipsAreReorderedOrRemovedByDragging)
{
    auto& track = content.getTrack();
    content.filesDropped({makeRecording("third.wav").getFullPathName()}, 0, 0);
    ASSERT_EQ(track.getClips().size(), 3u);
    const auto names = [&]
    {
        juce::StringArray list;
        for (const auto& clip : track.getClips())
            list.add(clip.name + "@" + juce::String(clip.start));
        return list.joinIntoString(" ");
    };
    auto& timeline = content.getTimeline();
    const auto x = [&](int clip)
    {
        const auto& c = track.getClips()[static_cast<size_t>(clip)];
        return timeline.xOf(c.start + c.numSamples / 2);
    };

    drag({x(0), 50.0f}, {x(2) + 20.0f, 55.0f});
    EXPECT_EQ(names(), "second@0 third@48000 first@96000");
    EXPECT_EQ(content.getUndoManager().getUndoDescription(), "Move first");

    drag({x(1), 50.0f}, {x(1), 200.0f});
    EXPECT_EQ(names(), "second@0 first@48000");
    EXPECT_EQ(content.getUndoManager().getUndoDescription(), "Remove third");

    ASSERT_TRUE(content.getUndoManager().undo());
    EXPECT_EQ(names(), "second@0 third@48000 first@96000");
    ASSERT_TRUE(content.getUndoManager().undo());
    EXPECT_EQ(names(), "first@0 second@48000 third@96000");

    // A press that does not move is a click, and moves nothing.
    drag({x(0), 50.0f}, {x(0) + 2.0f, 50.0f});
    EXPECT_EQ(names(), "first@0 second@48000 third@96000");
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

// A project whose first recording went away: the clip stays on the track in its place, marked
// missing; a render or an export refuses and names it; located, it plays with its settings.
TEST_F(EditContentTest, AMissingRecordingStaysInPlaceAndStopsRendersUntilLocated)
{
    auto controls = content.getTrack().getControls(0);
    controls.thresholdDb = -31.0f;
    content.getTrack().setControls(0, controls);
    const auto project = folder.getFile().getChildFile("p.zrtarrow");
    ASSERT_EQ(content.saveProject(project), "");
    const auto recording = folder.getFile().getChildFile("first.wav");
    const auto moved = folder.getFile().getChildFile("elsewhere/first.wav");
    ASSERT_TRUE(moved.getParentDirectory().createDirectory());
    ASSERT_TRUE(recording.moveFileTo(moved));

    zrtarrow::EditContent opened;
    opened.setSize(816, 800);
    juce::StringArray notes;
    ASSERT_EQ(opened.openProject(project, notes), "");
    auto& track = opened.getTrack();
    ASSERT_EQ(track.getClips().size(), 1u);
    ASSERT_TRUE(pumpUntil([&] { return analysed(track); }));

    // In its place on the track, marked in the missing clips' colour, left of the other clip.
    auto& timeline = opened.getTimeline();
    juce::Image image(juce::Image::ARGB, timeline.getWidth(), timeline.getHeight(), true);
    {
        juce::Graphics g(image);
        timeline.paintEntireComponent(g, true);
    }
    const auto marked = image.getPixelAt(10, timeline.getHeight() / 2);
    EXPECT_GT(marked.getRed(), marked.getGreen() + 20) << marked.toDisplayString(true);
    EXPECT_GT(timeline.positionAt(10.0f + 96.0f + 10.0f), 0);
    EXPECT_EQ(timeline.clipAt(0), 0); // the other clip starts the audio

    for (const auto kind :
         {zrtarrow::TrackJob::Kind::render, zrtarrow::TrackJob::Kind::exportClips})
    {
        const auto out = folder.getFile().getChildFile(
            kind == zrtarrow::TrackJob::Kind::render ? "track.wav" : "exports");
        if (kind == zrtarrow::TrackJob::Kind::exportClips)
        {
            ASSERT_TRUE(out.createDirectory());
        }
        juce::String said = "nothing";
        zrtarrow::TrackJob job(track, kind, out, {},
                               [&](bool ok, juce::String message)
                               { said = (ok ? "ok: " : "failed: ") + message; });
        EXPECT_TRUE(pumpUntil([&] { return !job.step(); }));
        EXPECT_TRUE(said.startsWith("failed: Nothing was")) << said;
        EXPECT_TRUE(said.contains("'first'") && said.contains("missing")) << said;
        EXPECT_FALSE(out.getChildFile("second vorn.wav").exists());
        EXPECT_FALSE(out.existsAsFile());
    }

    // Located, it takes its place again with its own settings.
    ASSERT_EQ(opened.locateMissing(0, moved), "");
    ASSERT_EQ(track.getClips().size(), 2u);
    EXPECT_TRUE(track.getMissing().empty());
    EXPECT_EQ(track.getClips()[0].name, "first");
    EXPECT_EQ(track.getControls(0).thresholdDb, -31.0f);
    EXPECT_TRUE(opened.hasUnsavedChanges());
}

} // namespace
} // namespace vorntest
