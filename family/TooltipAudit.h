#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace family
{

// A developer's aid: prints one line per visible control below parent to standard output,
// with its type, position in its parent, size, button text and help text ("NO HELP TEXT" when
// it has none), indented two spaces per level of depth. Parts of a slider without a tip of
// their own, and anything invisible or smaller than 4 x 4 pixels, are left out.
// Message thread only.
void auditTooltips(juce::Component& parent, int depth);

} // namespace family
