#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace family
{

// Keeps every button below root, however deeply nested, out of keyboard focus: no focus
// ring, no reaction to keys, no focus taken on click. root itself is left as it is.
void noKeysOnButtons(juce::Component& root);

} // namespace family
