#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace family
{

// The "Bypass" pill: filled in the alert colour while on (bypassed), outlined while off.
// Message thread only.
class BypassToggle : public juce::ToggleButton
{
public:
    using juce::ToggleButton::ToggleButton;

    void paintButton(juce::Graphics&, bool highlighted, bool down) override;
};

} // namespace family
