/*
 * Drives the editor's content component against a scripted host, with the test standing in for
 * both the user and the clock. In one direction a test changes host.display and calls
 * timerCallback, and the controls must take the new values without pushing them back. In the other
 * it moves a control and reads what reached the host, mostly through host.pushes. Clicks made with
 * triggerClick arrive only once the message loop has been pumped, while slider changes sent with
 * sendNotificationSync arrive at once. A last test checks the text that sums up how much of a clip
 * is kept.
 */
#include "editor/EditorPainting.h"
#include "editor/VornEditorContent.h"
#include "tests/editor/ScriptedHost.h"
#include "tests/family/KitTestSupport.h"
#include "tests/support/SettingsFixture.h"

#include <clocale>
#include <cstdlib>
#include <optional>

namespace
{

class Content : public vorntest::SettingsFixture
{
protected:
    // Reports a press on c to the hold tracker alone. The component itself gets no mouseDown, so a
    // test that also needs the slider's own drag must send that to the slider as well.
    void hold(juce::Component& c)
    {
        content.holdTracker.mouseDown(kittest::mouseAt(content, 1.0f, 1.0f, 1.0f, &c));
    }
    void release() { content.holdTracker.mouseUp(kittest::mouseAt(content, 1.0f, 1.0f)); }

    // Runs the message loop for ms milliseconds. Button::triggerClick only posts a message, so a
    // click has no effect until this runs.
    static void pump(int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

    // Must stay declared before content, which is built on a reference to it and has to be
    // destroyed first.
    vorntest::ScriptedHost host;
    VornEditorContent content{host};
};

TEST_F(Content, EveryStepOfAKnobDragIsPushedAndTheTickLeavesTheHeldKnobAlone)
{
    host.followPushes = false; // the clip still says -45 while the knob moves
    // The clip has slices on, so the false expected in each push below can only come from the
    // editor.
    host.display.controls.slices = true;
    content.timerCallback();

    hold(content.thresholdSlider);
    for (double v = -44.0; v <= -30.0; v += 2.0)
    {
        // The synchronous notification runs the slider's listeners before setValue returns, so the
        // push can be checked without pumping.
        content.thresholdSlider.setValue(v, juce::sendNotificationSync);
        // The host still reports -45 here; a tick that synced the held knob would pull it back
        // from v.
        content.timerCallback();
        EXPECT_DOUBLE_EQ(content.thresholdSlider.getValue(), v);
        ASSERT_FALSE(host.pushes.empty());
        EXPECT_FLOAT_EQ(host.pushes.back().thresholdDb, static_cast<float>(v));
        EXPECT_FALSE(host.pushes.back().slices) << "the editor always sends slices off";
    }
    // From -44 to -30 in steps of 2 makes eight values, one push for each and none from the ticks
    // in between.
    EXPECT_EQ(host.pushes.size(), 8u);

    release();
    // With the knob released, the tick is free to take the host's value, so the knob falls back to
    // -45.
    content.timerCallback();
    EXPECT_DOUBLE_EQ(content.thresholdSlider.getValue(), -45.0);
    EXPECT_EQ(host.pushes.size(), 8u) << "a sync never pushes back";
}

TEST_F(Content, AnotherClipShowsItsValuesWithinOneTickWithoutAPush)
{
    host.showClip(3.0);
    auto& c = host.display.controls;
    // The five values all differ from the defaults of -45, 10, 150, 200 and 5, so a slider the
    // tick skipped would show up.
    c = {-30.0f, 25.0f, 400.0f, 1000.0f, 12.5f, true, false, false};
    content.timerCallback();

    const double expected[] = {-30.0, 25.0, 400.0, 1000.0, 12.5};
    const auto sliders = content.knobs();
    for (size_t i = 0; i < sliders.size(); ++i)
        EXPECT_DOUBLE_EQ(sliders[i]->getValue(), expected[i]) << i;
    // Segment 1 of the mode switch stands for allSilences being true, segment 0 for false.
    EXPECT_EQ(content.modeSwitch.getSelected(), 1);
    EXPECT_FALSE(content.trimToggle.getToggleState());
    EXPECT_TRUE(host.pushes.empty());
}

TEST_F(Content, TheDepthBarSetsTheClipsDepthAndShowsTheClips)
{
    // A threshold other than the default shows whether a depth push carries the clip's own values
    // along.
    host.display.controls.thresholdDb = -33.0f;
    content.timerCallback();
    EXPECT_EQ(content.depthSlider.getTextFromValue(content.depthSlider.getValue()), "Depth off");

    content.depthSlider.setValue(-20.0, juce::sendNotificationSync);
    ASSERT_EQ(host.pushes.size(), 1u);
    EXPECT_FLOAT_EQ(host.pushes.back().depthDb, -20.0f);
    EXPECT_FLOAT_EQ(host.pushes.back().thresholdDb, -33.0f) << "only the depth changes";
    EXPECT_EQ(content.depthSlider.getTextFromValue(-20.0), "Depth -20 dB");

    content.depthSlider.setValue(-60.5, juce::sendNotificationSync);
    EXPECT_EQ(content.depthSlider.getValue(), -60.5);
    EXPECT_EQ(content.depthSlider.getTextFromValue(-60.5), "Depth off") << "below -60 is off";

    host.showClip(2.0);
    host.display.controls.depthDb = -6.0f;
    // Counted before the tick, so that a push caused by syncing the new clip's depth would be
    // noticed.
    const auto pushes = host.pushes.size();
    content.timerCallback();
    EXPECT_DOUBLE_EQ(content.depthSlider.getValue(), -6.0);
    EXPECT_EQ(host.pushes.size(), pushes);

    // Over the strip, where a click reaches it.
    content.setVisible(true);
    // getComponentAt returns the deepest component under the point, which may be a child of the
    // slider, so a hit on a child counts too.
    const auto hitsDepth = [this](juce::Point<int> p)
    {
        auto* hit = content.getComponentAt(p);
        return hit == &content.depthSlider || content.depthSlider.isParentOf(hit);
    };
    EXPECT_TRUE(hitsDepth(content.getLayout().depthSlider.getCentre()));
    // Near the corner as well as at the centre, so that an overlapping neighbour covering only the
    // edge is noticed.
    EXPECT_TRUE(hitsDepth(content.getLayout().depthSlider.getTopLeft() + juce::Point<int>(4, 4)));
    auto* onListen = content.getComponentAt(content.getLayout().listenToggle.getCentre());
    EXPECT_EQ(onListen, &content.listenToggle);

    // In the bottom strip, clear of its two switches, with room for its text and a bar even at
    // the smallest size.
    for (const auto& l : {content.getLayout(), layoutEditor(480, 500), layoutEditor(2400, 1600)})
    {
        EXPECT_GE(l.depthSlider.getWidth(), 160);
        EXPECT_TRUE(l.bypassStrip.contains(l.depthSlider));
        EXPECT_FALSE(l.depthSlider.intersects(l.listenToggle));
        // Trimming all but 108 pixels from the left leaves the right end of the strip, which the
        // depth bar must not enter.
        EXPECT_FALSE(l.depthSlider.intersects(
            l.bypassStrip.withTrimmedLeft(l.bypassStrip.getWidth() - 108)));
    }
}

// The switch beside Trim on: it sets only the clip's room tone, puts the depth aside, says so
// when the recording has none, and keeps clear of its neighbours at every size.
TEST_F(Content, TheRoomToneSwitchFillsTheClipsCutsAndSaysWhenThereIsNone)
{
    host.showClip(2.0);
    // A depth that is set before the switch goes on shows that room tone disables the depth bar
    // but leaves its value in the clip.
    host.display.controls.depthDb = -20.0f;
    content.timerCallback();
    EXPECT_EQ(content.roomToneToggle.getButtonText(), "Room tone");
    EXPECT_TRUE(content.depthSlider.isEnabled());

    content.roomToneToggle.triggerClick();
    pump(20);
    ASSERT_EQ(host.pushes.size(), 1u);
    EXPECT_TRUE(host.pushes.back().roomTone);
    EXPECT_FLOAT_EQ(host.pushes.back().depthDb, -20.0f) << "only the room tone changes";
    // The push has changed the host's controls; the toggle and the depth bar are checked after a
    // tick has read them back.
    content.timerCallback();
    EXPECT_TRUE(content.roomToneToggle.getToggleState());
    EXPECT_FALSE(content.depthSlider.isEnabled()) << "room tone takes the depth's place";
    EXPECT_EQ(content.roomToneToggle.getButtonText(), "Room tone");

    host.display.roomToneMissing = "no quiet steady stretch";
    content.timerCallback();
    EXPECT_EQ(content.roomToneToggle.getButtonText(), "No room tone");
    EXPECT_TRUE(content.roomToneToggle.getTooltip().contains("no quiet steady stretch"));

    // roomToneMissing is still set here, so the label must depend on both: it says there is none
    // only while the switch is on.
    host.display.controls.roomTone = false; // the next clip has it off
    content.timerCallback();
    EXPECT_FALSE(content.roomToneToggle.getToggleState());
    EXPECT_EQ(content.roomToneToggle.getButtonText(), "Room tone");
    EXPECT_TRUE(content.depthSlider.isEnabled());

    content.setVisible(true);
    EXPECT_EQ(content.getComponentAt(content.getLayout().roomToneToggle.getCentre()),
              &content.roomToneToggle);
    for (const auto& l : {content.getLayout(), layoutEditor(480, 500), layoutEditor(2400, 1600)})
    {
        EXPECT_GE(l.roomToneToggle.getWidth(), 96);
        EXPECT_GE(l.modeSwitch.getWidth(), 168);
        EXPECT_TRUE(l.controlsPanel.contains(l.roomToneToggle));
        EXPECT_FALSE(l.roomToneToggle.intersects(l.modeSwitch));
        EXPECT_FALSE(l.roomToneToggle.intersects(l.trimToggle));
        // getRight is one past the last pixel, so strictly less means at least one free pixel
        // between the two switches.
        EXPECT_LT(l.roomToneToggle.getRight(), l.trimToggle.getX());
    }
}

TEST_F(Content, HearTheCutsSwitchesTheHostAndNoControl)
{
    // Listening is a state of the host and not one of the clip's controls, so it must bypass the
    // pushes altogether.
    content.listenToggle.triggerClick();
    pump(20);
    EXPECT_TRUE(host.listening);
    EXPECT_TRUE(host.pushes.empty()) << "the clip's controls stay as they are";
    host.listening = false; // switched off elsewhere, as the app's own switch does
    // The toggle has to follow the host in this direction too, or it would stay lit after the
    // change made elsewhere.
    content.timerCallback();
    EXPECT_FALSE(content.listenToggle.getToggleState());
    const auto& l = content.getLayout();
    EXPECT_TRUE(l.bypassStrip.contains(l.listenToggle));
    EXPECT_FALSE(
        l.listenToggle.intersects(l.bypassStrip.withTrimmedLeft(l.bypassStrip.getWidth() - 108)));
}

TEST_F(Content, EndsOnlyDisablesAndDimsMinSilence)
{
    // userPicked takes the path of a user's choice synchronously, so the push is there without
    // pumping.
    content.modeSwitch.userPicked(1);
    ASSERT_EQ(host.pushes.size(), 1u);
    EXPECT_TRUE(host.pushes.back().allSilences);
    content.timerCallback();
    EXPECT_TRUE(content.gapSlider.isEnabled());
    EXPECT_FLOAT_EQ(content.gapSlider.getAlpha(), 1.0f);

    // Segment 0 trims the ends only. The knob changes on the tick that follows, once the host's
    // controls say so.
    content.modeSwitch.userPicked(0);
    content.timerCallback();
    EXPECT_FALSE(content.gapSlider.isEnabled());
    EXPECT_FLOAT_EQ(content.gapSlider.getAlpha(), 0.4f);
}

TEST_F(Content, TypedValuesSnapToTheIntervalAndTheRange)
{
    struct Case
    {
        juce::Slider* slider;
        float vorn::Controls::*field;
        const char* typed;
        double value;
        const char* shown;
    };
    // 12.34 goes to the nearest half, 12.5; -80 stops at the lower limit of -70; a typed unit is
    // ignored; 151.6 rounds to a whole 152; text without a number reads as 0.
    const Case cases[] = {
        {&content.fadeSlider, &vorn::Controls::fadeMs, "12.34", 12.5, "12.5 ms"},
        {&content.thresholdSlider, &vorn::Controls::thresholdDb, "-80", -70.0, "-70 dB"},
        {&content.thresholdSlider, &vorn::Controls::thresholdDb, "-44.9 dB", -44.9, "-44.9 dB"},
        {&content.tailSlider, &vorn::Controls::tailMs, "151.6", 152.0, "152 ms"},
        {&content.preRollSlider, &vorn::Controls::preRollMs, "abc", 0.0, "0 ms"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        juce::Label* box = nullptr;
        // The slider offers no direct access to its text box, so it is found among the children by
        // its type.
        for (auto* child : c.slider->getChildren())
            if (auto* label = dynamic_cast<juce::Label*>(child))
                box = label;
        ASSERT_NE(box, nullptr);
        // Setting the label's text with a notification acts like a user finishing an edit: the
        // slider parses it, snaps it and writes the result back into the box.
        box->setText(c.typed, juce::sendNotificationSync);
        EXPECT_NEAR(c.slider->getValue(), c.value, 1e-9);
        EXPECT_EQ(box->getText(), c.shown);
        ASSERT_FALSE(host.pushes.empty());
        // The looser tolerance is for the field being a float: -44.9 has no exact float value, and
        // the error is far above 1e-9.
        EXPECT_NEAR(host.pushes.back().*(c.field), c.value, 1e-4);
    }
}

TEST_F(Content, TheThresholdKnobsMenuTurnsItToTheClipsSuggestionAndPushesIt)
{
    host.showClip(3.0);
    // A tail other than the default shows that the menu's push leaves the clip's other controls
    // alone.
    host.display.controls.tailMs = 400.0f;
    vorn::ThresholdSuggestion suggested;
    suggested.missing = vorn::NoSuggestion::none;
    suggested.thresholdDb = -57.5f;
    host.display.suggestion = suggested;
    content.timerCallback();

    // The menu is built but never shown; its first item is read and its action called directly, as
    // choosing it would do.
    const auto menu = content.thresholdMenu();
    juce::PopupMenu::MenuItemIterator items(menu);
    ASSERT_TRUE(items.next());
    const auto& item = items.getItem();
    EXPECT_EQ(item.text, "Set from this clip's noise floor (-57.5 dB)");
    ASSERT_NE(item.action, nullptr);
    item.action();
    EXPECT_DOUBLE_EQ(content.thresholdSlider.getValue(), -57.5);
    ASSERT_EQ(host.pushes.size(), 1u);
    EXPECT_EQ(host.pushes.back().thresholdDb, -57.5f);
    EXPECT_EQ(host.pushes.back().tailMs, 400.0f);

    // A right-click asks for the menu and leaves the knob where it is.
    int menus = 0;
    // Replaces the editor's own handler, so a right-click is counted here and opens no real popup
    // in the test.
    content.thresholdSlider.onMenu = [&menus] { ++menus; };
    auto& knob = content.thresholdSlider;
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent down(
        juce::Desktop::getInstance().getMainMouseSource(), {10.0f, 10.0f},
        juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier),
        juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
        juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
        juce::MouseInputSource::defaultTiltY, &knob, &knob, now, {10.0f, 10.0f}, now, 1, false);
    knob.mouseDown(down);
    // Dragging 210 pixels upwards would turn the knob if the right button were treated like the
    // left one.
    knob.mouseDrag(down.withNewPosition(juce::Point<float>(10.0f, -200.0f)));
    knob.mouseUp(down.withNewPosition(juce::Point<float>(10.0f, -200.0f)));
    EXPECT_EQ(menus, 1);
    EXPECT_DOUBLE_EQ(content.thresholdSlider.getValue(), -57.5);
    EXPECT_EQ(host.pushes.size(), 1u);
    EXPECT_TRUE(knob.getTooltip().contains("Right-click to set it from this clip's noise floor"));
}

TEST_F(Content, DoubleClickValueIsTheDefault)
{
    // In the order knobs() returns them: threshold, pre-roll, tail, min silence and fade.
    const double defaults[] = {-45.0, 10.0, 150.0, 200.0, 5.0};
    const auto sliders = content.knobs();
    for (size_t i = 0; i < sliders.size(); ++i)
    {
        EXPECT_TRUE(sliders[i]->isDoubleClickReturnEnabled());
        EXPECT_DOUBLE_EQ(sliders[i]->getDoubleClickReturnValue(), defaults[i]);
    }
}

TEST_F(Content, ReadoutFollowsTheHeldKnob)
{
    // Control 0 means that no knob reads out; otherwise the number is the knob's place in knobs()
    // counted from one, so fade is 5.
    EXPECT_EQ(content.readout().control, 0);

    hold(content.fadeSlider);
    EXPECT_EQ(content.readout().control, 5);
    EXPECT_EQ(content.readout().text, "FADE 5.0 ms");

    // Pressed on the Min silence knob's text box: still that knob.
    hold(*content.gapSlider.getChildComponent(0));
    EXPECT_EQ(content.readout().text, "MIN SILENCE 200 ms");

    // While something else is held no knob reads out, whatever the pointer is over.
    hold(content.exportButton);
    EXPECT_EQ(content.readout().control, 0);
    release();
    EXPECT_EQ(content.readout().control, 0);
}

TEST_F(Content, HostBypassAndThemeFollowWithinOneTick)
{
    host.bypassed = true;
    host.dark = true;
    content.timerCallback();
    EXPECT_TRUE(content.bypassStrip.toggle.getToggleState());
    EXPECT_TRUE(content.lookAndFeel.isDark());

    // Both clicks are queued and handled in the one pump. Each must flip the host's state, which
    // the editor then reads back on the next tick.
    content.bypassStrip.toggle.triggerClick();
    content.themeButton.triggerClick();
    pump(50);
    EXPECT_FALSE(host.bypassed);
    EXPECT_FALSE(host.dark);
    content.timerCallback();
    EXPECT_FALSE(content.lookAndFeel.isDark());
}

TEST_F(Content, ExportAndZoomFollowTheClip)
{
    struct Case
    {
        const char* name;
        double seconds; // 0: no clip
        bool zoomInFirst;
        std::array<bool, 4> zoom;
        bool exportable;
    };
    // zoom holds the expected state of the zoom buttons. A quarter of a second is too short to
    // zoom into but can still be exported, so the two must not be tied together.
    const Case cases[] = {
        {"no clip", 0.0, false, {false, false, false, false}, false},
        {"a clip shown whole", 5.0, false, {false, true, false, true}, true},
        {"after one zoom in", 5.0, true, {true, true, true, true}, true},
        {"too short to zoom in", 0.25, false, {false, false, false, true}, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A host and an editor of its own for each case keep the zoom of one from carrying over
        // into the next.
        vorntest::ScriptedHost clipHost;
        VornEditorContent editor(clipHost);
        editor.setSize(700, 666);
        if (c.seconds > 0.0)
            clipHost.showClip(c.seconds);
        editor.timerCallback();
        if (c.zoomInFirst)
        {
            editor.zoomButtons.onZoomIn();
            // The buttons' enabled states are brought up to date by a tick, so the zoom shows in
            // them only after this one.
            editor.timerCallback();
        }
        EXPECT_EQ(editor.zoomButtons.enabled, c.zoom);
        EXPECT_EQ(editor.exportButton.isEnabled(), c.exportable);
        EXPECT_EQ(editor.exportChip.ready, c.exportable);
    }
}

TEST_F(Content, ExportButtonWritesThroughTheHost)
{
    host.showClip(2.0);
    // The scripted host returns this list as the export's result, and the chip must end up holding
    // the same names.
    host.nextExport.files.add("/tmp/Take 1 vorn.wav");
    content.timerCallback();
    content.exportButton.triggerClick();
    pump(50);
    EXPECT_EQ(host.exports, 1);
    EXPECT_EQ(content.exportChip.lastExport().files, host.nextExport.files);
}

// A knob drag belongs to the clip it began on, and a push changes only the control that moved:
// the host's selection changing in the middle of a drag must leave the new clip alone.
TEST_F(Content, AKnobDragChangesOnlyItsControlOfTheClipItBeganOn)
{
    host.showClip(3.0, "A");
    host.display.clipId = "A";
    // a and b differ in every knob and in both flags checked below, so a value that leaks from one
    // clip into the other is caught.
    const vorn::Controls a{-40.0f, 10.0f, 150.0f, 200.0f, 5.0f, false, true, false};
    const vorn::Controls b{-30.0f, 50.0f, 600.0f, 900.0f, 20.0f, true, false, false};
    host.display.controls = a;
    host.hidden["B"] = b;
    content.timerCallback();

    auto& tail = content.tailSlider;
    // The press goes to both: the tracker tells the editor which knob is held, and the slider's
    // own mouseDown starts its drag.
    hold(tail);
    tail.mouseDown(kittest::mouseAt(tail, 20.0f, 20.0f, 20.0f));
    tail.setValue(300.0, juce::sendNotificationSync);
    // From here B's controls are in host.display and A's are in host.hidden, which is where the
    // checks below read them.
    host.switchTo("B"); // the host now shows another clip
    content.timerCallback();
    // This step comes after the switch and must still reach A: its tail ends at 320 while B keeps
    // 600.
    tail.setValue(320.0, juce::sendNotificationSync);
    tail.mouseUp(kittest::mouseAt(tail, 20.0f, 20.0f, 20.0f));
    release();

    const auto& nowA = host.hidden["A"];
    EXPECT_FLOAT_EQ(nowA.tailMs, 320.0f);
    EXPECT_FLOAT_EQ(nowA.thresholdDb, a.thresholdDb);
    EXPECT_FLOAT_EQ(nowA.preRollMs, a.preRollMs);
    EXPECT_EQ(nowA.allSilences, a.allSilences);
    EXPECT_EQ(nowA.trimOn, a.trimOn);
    const auto& nowB = host.display.controls;
    const std::pair<float, float> unchanged[] = {{nowB.thresholdDb, b.thresholdDb},
                                                 {nowB.preRollMs, b.preRollMs},
                                                 {nowB.tailMs, b.tailMs},
                                                 {nowB.gapMs, b.gapMs},
                                                 {nowB.fadeMs, b.fadeMs}};
    for (const auto& [now, was] : unchanged)
        EXPECT_FLOAT_EQ(now, was);
    EXPECT_EQ(nowB.allSilences, b.allSilences);
    EXPECT_EQ(nowB.trimOn, b.trimOn);

    // After the drag a change goes to the clip shown, again only the control that moved.
    content.trimToggle.triggerClick();
    pump(20);
    EXPECT_TRUE(host.display.controls.trimOn);
    EXPECT_FLOAT_EQ(host.display.controls.tailMs, b.tailMs);
    EXPECT_FLOAT_EQ(host.hidden["A"].tailMs, 320.0f);
}

// The chip must drag a file of the controls as they are, whatever the display still says.
TEST_F(Content, TheChipExportsAgainForEveryChangeOfTheFile)
{
    host.showClip(2.0);
    host.display.clipId = "take";
    host.nextExport.files.add("/tmp/Take 1 vorn.wav");
    // Stands in for the platform's file drag, which would need a real window and pointer.
    content.exportChip.dragFilesOut = [](const juce::StringArray&) {};
    content.timerCallback();
    // One complete gesture. The mouseUp ends it, so the next drag starts anew and decides again
    // whether an export is needed.
    const auto dragChip = [this]
    {
        auto& chip = content.exportChip;
        chip.mouseDrag(kittest::mouseAt(chip, 40.0f, 10.0f, 10.0f));
        chip.mouseUp(kittest::mouseAt(chip, 40.0f, 10.0f, 10.0f));
    };
    dragChip();
    ASSERT_EQ(host.exports, 1);
    dragChip();
    EXPECT_EQ(host.exports, 1) << "nothing changed";

    // A drag right after a turn of a knob, before any tick.
    content.tailSlider.setValue(300.0, juce::sendNotificationSync);
    // No tick has run since the knob turned, so the chip has to compare the controls themselves
    // rather than wait for the display to catch up.
    dragChip();
    ASSERT_EQ(host.exports, 2);
    EXPECT_FLOAT_EQ(host.exportedWith.back().tailMs, 300.0f);

    // The host changes Pre-roll; its new segment list takes the freed list's memory.
    alignas(std::vector<vorn::Segment>) unsigned char slot[sizeof(std::vector<vorn::Segment>)];
    // The deleter runs the destructor and frees nothing, because the memory belongs to the buffer
    // on the stack.
    const auto listInSlot = [&slot](std::vector<vorn::Segment> s)
    {
        return std::shared_ptr<const std::vector<vorn::Segment>>(
            new (slot) std::vector<vorn::Segment>(std::move(s)),
            [](const std::vector<vorn::Segment>* p) { p->~vector(); });
    };
    host.display.segments = listInSlot({{0, 24000}});
    content.timerCallback();
    dragChip();
    ASSERT_EQ(host.exports, 2) << "the list follows the controls: the file is the same";
    // The host's and the editor's references must both be gone before the buffer is used again, or
    // the next list would be built over one still alive.
    host.display.segments = nullptr;
    content.timerCallback(); // the list is freed here
    host.display.segments = listInSlot({{0, 12000}});
    host.display.controls.preRollMs = 40.0f;
    dragChip(); // before the tick that shows it
    EXPECT_EQ(host.exports, 3);
    EXPECT_FLOAT_EQ(host.exportedWith.back().preRollMs, 40.0f);
    // Drops the last references while the buffer still exists; host and content outlive this
    // function and would otherwise destroy a list in dead stack memory.
    host.display.segments = nullptr;
    content.timerCallback();
}

namespace
{

// Records what a component asks to have repainted, in place of a window.
struct RepaintRecorder : juce::CachedComponentImage
{
    void paint(juce::Graphics&) override {}
    bool invalidateAll() override
    {
        everything = true;
        // False tells JUCE that the repaint has been dealt with here, so it is not passed on to a
        // parent or a window.
        return false;
    }
    bool invalidate(const juce::Rectangle<int>& area) override
    {
        areas.add(area);
        return false;
    }
    void releaseResources() override {}

    bool everything = false;
    juce::RectangleList<int> areas;
};

} // namespace

// With nothing changing, a tick repaints nothing and the waveform view's frame timer rests.
TEST_F(Content, AnIdleTickRepaintsNothingAndTheViewsTimerRests)
{
    host.showClip(5.0);
    host.display.playhead = {true, true, 1.0, false};
    content.setSize(700, 666);
    content.setVisible(true);
    // The component takes ownership, so this pointer is valid only until the image is replaced at
    // the end of the test.
    auto* recorder = new RepaintRecorder;
    content.setCachedComponentImage(recorder);
    // These ticks let the new clip, size and playhead settle; their repaints are thrown away
    // before the measured tick.
    content.timerCallback();
    content.timerCallback();
    EXPECT_FALSE(content.wave.isTimerRunning());
    recorder->everything = false;
    recorder->areas.clear();

    content.timerCallback();
    EXPECT_FALSE(recorder->everything);
    EXPECT_TRUE(recorder->areas.isEmpty()) << recorder->areas.getBounds().toString();

    // Playing, the view's timer runs and a tick repaints the playhead's marks, not the editor.
    host.display.playhead = {true, true, 1.5, true};
    content.timerCallback();
    EXPECT_TRUE(content.wave.isTimerRunning());
    EXPECT_FALSE(recorder->everything);
    // The bounding box of all the areas is tested, so marks spread over the whole editor would
    // fail as well as one full repaint.
    EXPECT_FALSE(recorder->areas.getBounds().contains(content.getLocalBounds()));
    host.display.playhead = {true, true, 1.5, false};
    content.timerCallback();
    // The view's timer stops itself in its own callback once nothing plays; calling it by hand
    // avoids waiting for a frame.
    content.wave.timerCallback();
    EXPECT_FALSE(content.wave.isTimerRunning());
    // Deletes the recorder, which must not be used after this.
    content.setCachedComponentImage(nullptr);
}

// The threshold reads with a point whatever locale the host sets for the C library, as the
// waveform view's pill writes it.
TEST_F(Content, TheThresholdTextIgnoresTheCLibrarysLocale)
{
    // Only the unique name is wanted: a folder is created under it to hold the compiled locale.
    const juce::TemporaryFile folder;
    folder.getFile().createDirectory();
    const auto locale = folder.getFile().getChildFile("de_DE.UTF-8").getFullPathName();
    const auto made =
        std::system(("localedef -i de_DE -f UTF-8 '" + locale + "' 2>/dev/null").toRawUTF8());
    // The C library looks for locales in the folder named by LOCPATH, so the one just built is
    // found without being installed.
    setenv("LOCPATH", folder.getFile().getFullPathName().toRawUTF8(), 1);
    const auto* german = setlocale(LC_NUMERIC, "de_DE.UTF-8");
    if (made != 0 || german == nullptr)
    {
        unsetenv("LOCPATH");
        GTEST_SKIP() << "no German locale can be made here";
    }
    // Without a decimal comma in effect, the checks below would pass whether or not the editor
    // depends on the locale.
    ASSERT_EQ(juce::String::formatted("%g", 1.5), "1,5") << "the locale is not in effect";

    content.thresholdSlider.setValue(-44.9, juce::dontSendNotification);
    const auto knobText = content.thresholdSlider.getTextFromValue(-44.9);
    host.showClip(3.0);
    vorn::ThresholdSuggestion suggested;
    suggested.missing = vorn::NoSuggestion::none;
    suggested.thresholdDb = -52.3f;
    host.display.suggestion = suggested;
    content.timerCallback();
    const auto menu = content.thresholdMenu();
    juce::PopupMenu::MenuItemIterator items(menu);
    // Both texts are made while the German locale is active and compared only after it has been
    // undone.
    const auto menuText = items.next() ? items.getItem().text : juce::String();
    // The locale and LOCPATH belong to the whole process, so they are put back before other tests
    // format numbers.
    setlocale(LC_NUMERIC, "C");
    unsetenv("LOCPATH");
    // The folder has contents, so it needs a recursive delete.
    folder.getFile().deleteRecursively();

    EXPECT_EQ(knobText, "-44.9 dB");
    EXPECT_EQ(menuText, "Set from this clip's noise floor (-52.3 dB)");
}

TEST(KeptSummary, CountsOnlyTheClipsPartOfThePublishedSegments)
{
    using Segments = std::vector<vorn::Segment>;
    struct Case
    {
        const char* name;
        bool analysed;
        std::optional<Segments> segments;
        const char* expected;
    };
    // The clip is source samples 48000 to 144000 (2 s) of a 48 kHz recording.
    const Case cases[] = {
        {"not analysed", false, Segments{}, ""},
        {"no segment list yet", true, std::nullopt, ""},
        {"nothing kept", true, Segments{}, "keeps 0.0 s of 2.0 s"},
        {"all kept", true, Segments{{0, 200000}}, "keeps 2.0 s of 2.0 s"},
        {"parts outside the clip", true, Segments{{0, 72000}, {120000, 150000}, {160000, 170000}},
         "keeps 1.0 s of 2.0 s"},
    };
    for (const auto& c : cases)
    {
        VornDisplay d;
        d.hasRegion = true;
        d.sampleRate = 48000.0;
        d.regionStart = 48000;
        d.regionEnd = 144000;
        // An envelope, even an empty one, is what marks the clip as analysed.
        if (c.analysed)
            d.envelope = std::make_shared<vorn::Envelope>();
        // A null list means that the result is not there yet and gives no text, while an empty
        // list is a result and reads as 0.0 s kept.
        if (c.segments)
            d.segments = std::make_shared<Segments>(*c.segments);
        // In the last case {0, 72000} counts from 48000, giving 0.5 s; {120000, 150000} counts up
        // to 144000, another 0.5 s; the third part lies wholly after the clip and adds nothing.
        EXPECT_EQ(keptSummary(d), c.expected) << c.name;
    }
    // A display without a clip has nothing to sum up, so the text is empty.
    EXPECT_EQ(keptSummary(VornDisplay{}), "");
}

} // namespace
