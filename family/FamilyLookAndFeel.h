#pragma once

#include "family/FamilyPalette.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace family
{

// The kit's look for text buttons, toggle buttons, labels and sliders, in a light or a dark
// palette. The owner installs it on its top component, calls setDark(false) right after
// construction, and must keep it alive until every component using it has let go of it.
// Message thread only.
//
// Component properties read: "quiet" (bool, buttons) draws an outlined button instead of a
// filled one; "leaf" (bool, rotary sliders) draws the value in the palette's leaf colour.
class FamilyLookAndFeel : public juce::LookAndFeel_V4
{
public:
    // Installs the dark or the light palette and the matching colour IDs. Repaints nothing:
    // the owner calls sendLookAndFeelChange() afterwards.
    void setDark(bool shouldBeDark);
    bool isDark() const { return dark; }

    void drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                              bool highlighted, bool down) override;
    void drawButtonText(juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void drawToggleButton(juce::Graphics&, juce::ToggleButton&, bool highlighted,
                          bool down) override;
    juce::Font getLabelFont(juce::Label&) override;
    void drawLinearSlider(juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                          float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                          juce::Slider&) override;
    void drawRotarySlider(juce::Graphics&, int x, int y, int width, int height,
                          float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                          juce::Slider&) override;
    int getSliderThumbRadius(juce::Slider&) override;

    FamilyPalette palette; // the palette in force; read it through familyPalette()

private:
    bool dark = false;
};

// The palette that applies to a component: its look-and-feel's when that is a
// FamilyLookAndFeel, else the light palette. Message thread only.
const FamilyPalette& familyPalette(const juce::Component& component);

} // namespace family
