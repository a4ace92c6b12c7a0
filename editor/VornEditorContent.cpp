/*
 * Builds the editor's controls and keeps them in step with the displayed clip. A change the user
 * makes goes through push to the host; the host's state comes back on a timer as a snapshot in
 * display, from which the controls, waveform, export chip and header are refreshed. Sliders and
 * toggles are set without notification on the way back, so a refresh is not pushed out again as an
 * edit. During a drag, holdTracker keeps the refresh off the held slider, and gestureClip ties the
 * edits to the clip the drag began on.
 */
#include "editor/VornEditorContent.h"

#include "editor/DepthSlider.h"
#include "editor/EditorPainting.h"
#include "editor/TrimKnobs.h"
#include "family/NoKeysOnButtons.h"
#include "waveview/ThresholdMenu.h"

#include <cmath>

namespace
{

// Shared by the constructor and showRoomTone, which puts it back after the tip about missing room
// tone.
constexpr const char* roomToneTip =
    "Fill the cut parts with the recording's own room tone instead of silence, so that the room "
    "goes on between the sentences. Taken from its quietest steady stretches, at the level it "
    "was recorded; the depth does not apply.";

} // namespace

VornEditorContent::VornEditorContent(VornEditorHost& editorHost)
    : host(editorHost), tips(this), wave(editorHost)
{
    // The palette must be valid before anything draws.
    lookAndFeel.setDark(false);
    setLookAndFeel(&lookAndFeel);
    // Its background fills it; the waveform view, seeing an opaque parent, paints that
    // background beneath itself and is opaque too.
    setOpaque(true);

    const auto& specs = trimKnobs();
    // specs and sliders are matched by index, so both must keep the same order.
    const auto sliders = knobs();
    for (size_t i = 0; i < sliders.size(); ++i)
    {
        configureKnob(*sliders[i], specs[i]);
        // The index is captured by value because the callback outlives the loop.
        sliders[i]->onValueChange = [this, i] { pushKnob(i); };
        // Held from the start of the drag to its end, so push keeps the same target if the
        // selection changes meanwhile. Edits without a drag find it empty and go to the displayed
        // clip.
        sliders[i]->onDragStart = [this] { gestureClip = display.clipId; };
        sliders[i]->onDragEnd = [this] { gestureClip.reset(); };
        addAndMakeVisible(*sliders[i]);
    }
    thresholdSlider.onMenu = [this]
    { vornwave::showThresholdMenu(thresholdSlider, thresholdMenu()); };

    exportButton.setTooltip(
        "Write the trimmed audio to a WAV file in Music/Vorn now: as long as the clip, the cut "
        "parts silent, to drop where the clip is. (Dragging the handle does this by itself.)");
    exportButton.onClick = [this] { exportChip.exportNow(); };
    addAndMakeVisible(exportButton);

    exportChip.doExport = [this] { return host.exportCurrent(); };
    // Asked afresh at each drag: a change the last tick has not shown yet still counts.
    exportChip.exportKey = [this]
    {
        exportVersion.update(host.getDisplay());
        return exportVersion.current();
    };
    addAndMakeVisible(exportChip);

    configureDepthSlider(depthSlider);
    depthSlider.onValueChange = [this] {
        push([db = static_cast<float>(depthSlider.getValue())](vorn::Controls& c)
             { c.depthDb = db; });
    };
    depthSlider.onDragStart = [this] { gestureClip = display.clipId; };
    depthSlider.onDragEnd = [this] { gestureClip.reset(); };

    trimToggle.setToggleState(true, juce::dontSendNotification);
    trimToggle.setTooltip("Turn trimming off to hear the original recording.");
    trimToggle.onClick = [this]
    {
        // The button has already flipped when onClick runs, so this is the new state.
        const auto on = trimToggle.getToggleState();
        push([on](vorn::Controls& c) { c.trimOn = on; });
    };
    addAndMakeVisible(trimToggle);

    roomToneToggle.setTooltip(roomToneTip);
    roomToneToggle.onClick = [this]
    {
        const auto on = roomToneToggle.getToggleState();
        push([on](vorn::Controls& c) { c.roomTone = on; });
    };
    addAndMakeVisible(roomToneToggle);

    modeSwitch.labels = {"Ends only", "All silences"};
    modeSwitch.setTooltip("Ends only: cut just the silence at the start and the end. All "
                          "silences: also cut the gaps in the middle (see Min silence).");
    // Index 1 is the second label, All silences.
    modeSwitch.onChange = [this](int selected)
    { push([all = selected == 1](vorn::Controls& c) { c.allSilences = all; }); };
    addAndMakeVisible(modeSwitch);

    addAndMakeVisible(wave);
    // 0.625 is 1 / 1.6, so one step out undoes one step in.
    zoomButtons.onZoomOut = [this] { wave.zoomBy(0.625); };
    zoomButtons.onZoomIn = [this] { wave.zoomBy(1.6); };
    zoomButtons.onFit = [this] { wave.showAll(); };
    zoomButtons.onFollow = [this] { wave.toggleFollow(); };
    addAndMakeVisible(zoomButtons);
    // Only the host's setting changes here; the next timer tick sees the difference and restyles
    // the editor.
    themeButton.onClick = [this] { host.setDarkMode(!host.isDarkMode()); };
    addAndMakeVisible(themeButton);
    addAndMakeVisible(helpButton);
    addAndMakeVisible(bypassStrip);

    listenToggle.setTooltip("Play only what the trim cuts away, to hear what goes. Changes "
                            "neither the clips nor the export.");
    listenToggle.onClick = [this] { host.setListeningToCuts(listenToggle.getToggleState()); };
    listenToggle.setToggleState(host.isListeningToCuts(), juce::dontSendNotification);
    addAndMakeVisible(listenToggle);
    addAndMakeVisible(depthSlider); // over the strip, like the switch

    auto& bypass = bypassStrip.toggle;
    bypass.onClick = [this] { host.setBypassed(bypassStrip.toggle.getToggleState()); };
    bypass.setToggleState(host.isBypassed(), juce::dontSendNotification);

    // Replaces the light palette set at the start by the user's choice, and tells the children,
    // which have been added by now.
    lookAndFeel.setDark(host.isDarkMode());
    sendLookAndFeelChange();

    // The snapshot is still empty, so this shows the defaults; the first tick brings the clip.
    syncFromClip();
    family::noKeysOnButtons(*this);
    // The change of size calls resized(), which gives the children their first bounds.
    setSize(700, 666);
    // The true passes on the mouse events of nested children too; without it holdTracker would
    // miss presses on the knobs.
    addMouseListener(&holdTracker, true);
    // 66 ms is about 15 refreshes a second.
    startTimer(66);
}

VornEditorContent::~VornEditorContent()
{
    // Children are destroyed after this body; none may still draw with the look-and-feel then.
    setLookAndFeel(nullptr);
    // holdTracker is a member and is destroyed before the Component base, which still lists it as
    // a listener.
    removeMouseListener(&holdTracker);
}

std::array<juce::Slider*, 5> VornEditorContent::knobs()
{
    // The same order as trimKnobs() and the knobs of the layout: callbacks, refresh, readout and
    // bounds all go by this index.
    return {&thresholdSlider, &preRollSlider, &tailSlider, &gapSlider, &fadeSlider};
}

juce::PopupMenu VornEditorContent::thresholdMenu()
{
    // The choice is set on the slider with notification, so it takes the same path as turning the
    // knob, through pushKnob and push. The slider also rounds it to its own steps: -52.34 becomes
    // -52.3.
    return vornwave::thresholdMenu(
        display, [this](float thresholdDb)
        { thresholdSlider.setValue(thresholdDb, juce::sendNotificationSync); });
}

void VornEditorContent::pushKnob(size_t index)
{
    // The member pointer names the field to write, so one method serves all five knobs.
    const auto field = trimKnobs()[index].field;
    const auto value = static_cast<float>(knobs()[index]->getValue());
    push([field, value](vorn::Controls& c) { c.*field = value; });
}

void VornEditorContent::push(const VornEditorHost::ControlChange& change)
{
    // A gesture belongs to the clip it began on, whichever the host shows by now.
    const auto clip = gestureClip.value_or(display.clipId);
    // Sends a function to apply rather than a copy of display.controls, which can be a tick old
    // and would carry outdated values for the other fields.
    host.changeControl(clip,
                       [change](vorn::Controls& c)
                       {
                           change(c);
                           c.slices = false; // the editor has no control for it
                       });
    // Counts the edit at once instead of waiting for the tick. When the display then shows it,
    // update may count again, which can cost one more export but never leaves an old file in use.
    exportVersion.bump();
}

void VornEditorContent::syncFromClip()
{
    const auto& specs = trimKnobs();
    const auto sliders = knobs();
    for (size_t i = 0; i < sliders.size(); ++i)
    {
        auto& slider = *sliders[i];
        // The user is dragging it: the clip follows the knob, not the other way round.
        if (holdTracker.isHolding(slider))
            continue;
        const auto target = static_cast<double>(display.controls.*(specs[i].field));
        // The control is a float and the slider holds a double, so a difference of up to 1e-6 is
        // taken as equal.
        if (std::abs(slider.getValue() - target) > 1e-6)
            slider.setValue(target, juce::dontSendNotification);
    }
    const auto depth = static_cast<double>(display.controls.depthDb);
    // The same rule as for the knobs: a held slider is left alone.
    if (!holdTracker.isHolding(depthSlider) && std::abs(depthSlider.getValue() - depth) > 1e-6)
        depthSlider.setValue(depth, juce::dontSendNotification);
    const auto mode = display.controls.allSilences ? 1 : 0;
    if (modeSwitch.getSelected() != mode)
        modeSwitch.setSelected(mode);
    // Without notification, so that onClick does not push the clip's own value back to it.
    trimToggle.setToggleState(display.controls.trimOn, juce::dontSendNotification);
    roomToneToggle.setToggleState(display.controls.roomTone, juce::dontSendNotification);
}

void VornEditorContent::showRoomTone()
{
    // Room tone takes the place of the depth; a recording without any says so on the switch.
    const auto on = display.controls.roomTone;
    // Disabled and dimmed but not changed, so the depth is still there when room tone is switched
    // off.
    depthSlider.setEnabled(!on);
    depthSlider.setAlpha(on ? 0.4f : 1.0f);
    // Takes all three: room tone asked for, a clip to speak of, and a reason to quote in the tip.
    // Otherwise the usual label and tip return.
    const auto missing = on && display.hasRegion && display.roomToneMissing.isNotEmpty();
    const juce::String text = missing ? "No room tone" : "Room tone";
    const auto tip = missing ? "This recording has no room tone to fill the cuts with (" +
                                   display.roomToneMissing + "), so they stay silent."
                             : juce::String(roomToneTip);
    if (roomToneToggle.getButtonText() != text)
        roomToneToggle.setButtonText(text);
    if (roomToneToggle.getTooltip() != tip)
        roomToneToggle.setTooltip(tip);
}

void VornEditorContent::timerCallback()
{
    // Bypass, listening and the theme are polled from the host, so a change made outside this
    // editor shows up here within a tick.
    auto& bypass = bypassStrip.toggle;
    if (bypass.getToggleState() != host.isBypassed())
        bypass.setToggleState(host.isBypassed(), juce::dontSendNotification);
    if (listenToggle.getToggleState() != host.isListeningToCuts())
        listenToggle.setToggleState(host.isListeningToCuts(), juce::dontSendNotification);

    if (lookAndFeel.isDark() != host.isDarkMode())
    {
        lookAndFeel.setDark(host.isDarkMode());
        sendLookAndFeelChange();
    }

    // Comes before the steps below because they read this snapshot: syncFromClip sets the sliders
    // from it, and showRoomTone and the header text use it.
    display = host.getDisplay();
    exportVersion.update(display);
    syncFromClip();
    wave.setDisplay(display, host.isBoundToHost());
    // Asked after syncFromClip, so the readout gives the value the knob has now.
    const auto knob = readout();
    wave.setHover(knob.control, knob.text);

    // Min silence has no effect while just the ends are cut, so its knob is dimmed then, with its
    // value kept.
    const auto allSilences = display.controls.allSilences;
    gapSlider.setEnabled(allSilences);
    gapSlider.setAlpha(allSilences ? 1.0f : 0.4f);
    showRoomTone();

    // A clip without an envelope has not been analysed yet and cannot be exported.
    const auto exportable = display.hasRegion && display.envelope != nullptr;
    exportButton.setEnabled(exportable);
    if (exportChip.ready != exportable)
    {
        exportChip.ready = exportable;
        exportChip.repaint();
    }

    // Only what changed is repainted: an idle editor then draws nothing at all.
    const std::array<bool, 4> zoomEnabled{wave.canZoomOut(), wave.canZoomIn(), wave.canZoomOut(),
                                          exportable};
    if (zoomButtons.enabled != zoomEnabled || zoomButtons.followOn != wave.isFollowing())
    {
        zoomButtons.enabled = zoomEnabled;
        zoomButtons.followOn = wave.isFollowing();
        zoomButtons.repaint();
    }
    const auto header = cardHeader(display);
    if (header != paintedHeader)
    {
        paintedHeader = header;
        // Just the strip between the top of the card and the top of the waveform, 36 pixels high,
        // where the name and the summary are drawn.
        repaint(layout.waveCard.withHeight(layout.wave.getY() - layout.waveCard.getY()));
    }
}

bool VornEditorContent::isEngaged(const juce::Component& knob) const
{
    // A press wins over hovering: a knob dragged from keeps its readout outside it, and while
    // anything else is held no knob shows one.
    if (holdTracker.held != nullptr)
        return holdTracker.isHolding(knob);
    // The true includes the knob's children, so pointing at its text box counts as well.
    return knob.isMouseOverOrDragging(true);
}

VornEditorContent::Readout VornEditorContent::readout()
{
    const auto& specs = trimKnobs();
    const auto sliders = knobs();
    // The first engaged knob wins, numbered from 1: Tail held at 150 gives 3 and "TAIL 150 ms".
    for (size_t i = 0; i < sliders.size(); ++i)
        if (isEngaged(*sliders[i]))
            return {static_cast<int>(i) + 1, readoutText(specs[i], sliders[i]->getValue())};
    return {};
}

void VornEditorContent::paint(juce::Graphics& g)
{
    // Draws from the stored layout and snapshot without asking the host, so it matches what the
    // last tick compared.
    paintEditor(g, lookAndFeel, getWidth(), getHeight(), layout, display);
}

void VornEditorContent::resized()
{
    // Kept as a member because paint and the header repaint need the same rectangles as the
    // children.
    layout = layoutEditor(getWidth(), getHeight());
    themeButton.setBounds(layout.themeButton);
    helpButton.setBounds(layout.helpButton);
    bypassStrip.setBounds(layout.bypassStrip);
    listenToggle.setBounds(layout.listenToggle);
    wave.setBounds(layout.wave);
    zoomButtons.setBounds(layout.zoomButtons);
    exportButton.setBounds(layout.exportButton);
    exportChip.setBounds(layout.exportChip);
    const auto sliders = knobs();
    for (size_t i = 0; i < sliders.size(); ++i)
        sliders[i]->setBounds(layout.knobs[i]);
    modeSwitch.setBounds(layout.modeSwitch);
    depthSlider.setBounds(layout.depthSlider);
    trimToggle.setBounds(layout.trimToggle);
    roomToneToggle.setBounds(layout.roomToneToggle);
}
