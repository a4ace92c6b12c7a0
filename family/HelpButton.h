#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace family
{

// The "?" button that switches pop-up help on and off for every editor (helpOn()). Filled in
// the accent colour while help is on. Takes no keyboard focus. Message thread only.
class HelpButton : public juce::Button
{
public:
    HelpButton();

    void paintButton(juce::Graphics&, bool highlighted, bool down) override;
};

} // namespace family
