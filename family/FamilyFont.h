#pragma once

#include <juce_graphics/juce_graphics.h>

namespace family
{

// The one place that builds the kit's fonts: the maker's neo-grotesque family in its Light or
// Regular style. height is the font height in pixels.
juce::Font familyFont(float height, bool light);

// The typeface family familyFont draws with on this system.
const char* familyTypefaceName();

} // namespace family
