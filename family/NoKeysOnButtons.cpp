/*
 * Walks the component tree depth first, children of buttons included; buttons added after the call
 * are not covered.
 */
#include "family/NoKeysOnButtons.h"

namespace family
{

void noKeysOnButtons(juce::Component& root)
{
    for (auto* child : root.getChildren())
    {
        if (dynamic_cast<juce::Button*>(child) != nullptr)
        {
            child->setWantsKeyboardFocus(false);
            child->setMouseClickGrabsKeyboardFocus(false);
        }
        noKeysOnButtons(*child);
    }
}

} // namespace family
