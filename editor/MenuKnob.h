#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A knob whose popup-menu click (right-click, or Ctrl-click on a Mac) calls onMenu and leaves
// the value alone, where a plain slider would start turning.
class MenuKnob : public juce::Slider
{
public:
    using juce::Slider::Slider;

    std::function<void()> onMenu;

    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;

private:
    bool menuPress = false; // the current press opened the menu
};
