#pragma once

#include "editor/EditorLayout.h"
#include "editor/ExportChip.h"
#include "editor/ExportVersion.h"
#include "editor/MenuKnob.h"
#include "editor/ZoomButtons.h"
#include "family/BypassStrip.h"
#include "family/FamilyLookAndFeel.h"
#include "family/HelpButton.h"
#include "family/HelpTooltipWindow.h"
#include "family/HoldTracker.h"
#include "family/SegmentedSwitch.h"
#include "family/ThemeButton.h"
#include "processor/VornEditorHost.h"
#include "waveview/VornWaveView.h"

#include <array>
#include <optional>

// Everything the editor window shows. It talks to the processor only through the host
// interface: every change of a control is pushed at once, and a 66 ms poll puts the controls,
// the waveform view, the theme and the bypass in step with the processor, so a clip selected
// in the host or a threshold dragged in the view shows within one tick. Message thread only.
class VornEditorContent : public juce::Component, public juce::Timer
{
public:
    // The host must outlive the content.
    explicit VornEditorContent(VornEditorHost& host);
    ~VornEditorContent() override;

    void paint(juce::Graphics&) override;
    void resized() override;
    // The poll: bypass, theme, snapshot, controls, view, readout and what is enabled.
    void timerCallback() override;

    // The knob's value into the clip the gesture began on, or else the displayed one; the
    // clip's other controls stay as they are (slices always off).
    void pushKnob(size_t index);
    // Shows the displayed clip's values, without notifying anybody; a held knob is left alone.
    void syncFromClip();
    void showRoomTone();

    struct Readout
    {
        int control = 0; // 1 Threshold ... 5 Fade, as the waveform view numbers them; 0 none
        juce::String text;
    };
    // The knob the user holds, or else points at, with the text the waveform view shows.
    Readout readout();

    const VornDisplay& getDisplay() const { return display; }
    const EditorLayout& getLayout() const { return layout; }
    // Threshold, Pre-roll, Tail, Min silence and Fade.
    std::array<juce::Slider*, 5> knobs();
    // The Threshold knob's context menu for the shown clip; its item turns the knob.
    juce::PopupMenu thresholdMenu();

private:
    VornEditorHost& host;

public:
    // The children, declared in the order they are built; public so that tests and our own
    // hosts can work them as a user would.
    family::FamilyLookAndFeel lookAndFeel;
    family::HelpTooltipWindow tips;
    VornWaveView wave;
    family::HoldTracker holdTracker;
    ZoomButtons zoomButtons;
    MenuKnob thresholdSlider{juce::Slider::RotaryHorizontalVerticalDrag,
                             juce::Slider::TextBoxBelow};
    juce::Slider preRollSlider{juce::Slider::RotaryHorizontalVerticalDrag,
                               juce::Slider::TextBoxBelow};
    juce::Slider tailSlider{juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow};
    juce::Slider gapSlider{juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow};
    juce::Slider fadeSlider{juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow};
    juce::Slider depthSlider;
    juce::ToggleButton trimToggle{"Trim on"};
    juce::ToggleButton roomToneToggle{"Room tone"};
    juce::ToggleButton listenToggle{"Hear the cuts"};
    juce::TextButton exportButton{"Export"};
    ExportChip exportChip;
    family::ThemeButton themeButton;
    family::BypassStrip bypassStrip;
    family::HelpButton helpButton;
    family::SegmentedSwitch modeSwitch;

private:
    bool isEngaged(const juce::Component& knob) const;
    void push(const VornEditorHost::ControlChange& change);

    VornDisplay display;                     // the last snapshot, refreshed at every tick
    EditorLayout layout;                     // computed by resized for paint
    std::optional<juce::String> gestureClip; // the clip a knob drag began on, while it lasts
    ExportVersion exportVersion;
    juce::String paintedHeader; // the card's texts as last painted

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VornEditorContent)
};
