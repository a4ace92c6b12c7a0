#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace family
{

// The editor's tooltip window: shows a control's help text after 700 ms while pop-up help is
// on (helpOn()); the help button's own tip shows always, so help can be switched back on.
// With the environment variable "ZR_TIPS" set (to anything, also empty) it prints every
// control of its parent with its help text to standard output once, 120 ms after it is made.
// Message thread only.
class HelpTooltipWindow : public juce::TooltipWindow
{
public:
    // Adds itself, hidden, to parent (the editor's top component).
    explicit HelpTooltipWindow(juce::Component* parent);

    juce::String getTipFor(juce::Component&) override;

    // Whether a tip may pop up for this component with the help setting as it is now.
    static bool mayShowTipFor(const juce::Component&);

    // Prints the help text audit of target once, when its timer fires.
    class Auditor : public juce::Timer
    {
    public:
        void timerCallback() override;

        juce::WeakReference<juce::Component> target;
    };

    Auditor auditor;
};

} // namespace family
