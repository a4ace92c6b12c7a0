#pragma once

#include "family/BypassStrip.h"
#include "family/FamilyLookAndFeel.h"
#include "family/HelpButton.h"
#include "family/SegmentedSwitch.h"
#include "family/ThemeButton.h"

#include <array>

// One theme's page of the kit gallery: every widget of the kit in its usual states, the
// palette, the type sizes, captions, chips and time labels.
class GalleryPanel : public juce::Component
{
public:
    static constexpr int width = 520;
    static constexpr int height = 790;

    explicit GalleryPanel(bool dark);
    ~GalleryPanel() override;

    void paint(juce::Graphics&) override;
    void resized() override;

    // Where the help button that is meant to be shown switched off sits; the gallery paints
    // that spot again after switching pop-up help off.
    juce::Rectangle<int> helpOffArea() const { return helpOff.getBounds(); }

private:
    void paintPalette(juce::Graphics&, juce::Rectangle<int> area) const;
    void paintType(juce::Graphics&, juce::Rectangle<int> area) const;
    void paintChipsAndTimes(juce::Graphics&, juce::Rectangle<int> area) const;

    family::FamilyLookAndFeel lookAndFeel;

    std::array<juce::TextButton, 5> buttons;
    juce::ToggleButton toggleOn{"Trim on"}, toggleOff{"Trim off"};
    family::BypassToggle bypassOff{"Bypass"};
    family::ThemeButton theme;
    family::HelpButton helpOn, helpOff;
    juce::Slider linear, bipolarLinear;
    std::array<juce::Slider, 4> rotaries;
    family::SegmentedSwitch trough, pills;
    juce::Label label;
    family::BypassStrip strip;
};
