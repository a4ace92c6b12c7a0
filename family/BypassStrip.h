#pragma once

#include "family/BypassToggle.h"

namespace family
{

// The strip along the bottom edge of an editor that carries the bypass toggle near its right
// end. The owner sets the toggle's state and its onClick. Message thread only.
class BypassStrip : public juce::Component
{
public:
    BypassStrip();

    void paint(juce::Graphics&) override;
    void resized() override;

    BypassToggle toggle;
};

} // namespace family
