#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace family
{

// The light/dark switch: a circle with its right half filled. The owner sets onClick.
// Takes no keyboard focus. Message thread only.
class ThemeButton : public juce::Button
{
public:
    ThemeButton();

    void paintButton(juce::Graphics&, bool highlighted, bool down) override;
};

} // namespace family
