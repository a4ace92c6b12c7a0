#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace family
{

// Remembers the component a mouse button is held on, from press to release. The owner
// registers it with addMouseListener(&tracker, true) on its top component. The reference is
// weak: a held component that is deleted reads as null. Message thread only.
class HoldTracker : public juce::MouseListener
{
public:
    void mouseDown(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;

    // True while the mouse is held on component or on anything inside it.
    bool isHolding(const juce::Component& component) const;

    juce::WeakReference<juce::Component> held;
};

} // namespace family
