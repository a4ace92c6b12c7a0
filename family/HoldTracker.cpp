/*
 * Stores the pressed component until the release, so a drag that leaves it still counts as holding
 * it.
 */
#include "family/HoldTracker.h"

namespace family
{

void HoldTracker::mouseDown(const juce::MouseEvent& e)
{
    held = e.originalComponent;
}

void HoldTracker::mouseUp(const juce::MouseEvent&)
{
    held = nullptr;
}

bool HoldTracker::isHolding(const juce::Component& component) const
{
    const auto* c = held.get();
    return c != nullptr && (c == &component || component.isParentOf(c));
}

} // namespace family
