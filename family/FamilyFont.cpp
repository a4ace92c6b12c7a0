#include "family/FamilyFont.h"

namespace family
{

const char* familyTypefaceName()
{
#if JUCE_MAC
    return "Helvetica Neue";
#else
    // Installed from Debian's fonts-inter; it has both the Light and the Regular face. The
    // framework scans the font folders itself, and a missing face silently falls back to
    // another, so a test renders both styles to prove this family is the one drawn.
    return "Inter";
#endif
}

// JUCE 7 has no FontOptions: the constructor with name, style and height gives the same font.
juce::Font familyFont(float height, bool light)
{
    return juce::Font(familyTypefaceName(), light ? "Light" : "Regular", height);
}

} // namespace family
