/*
 * Paints the pill itself instead of leaving it to the look and feel, so the on state shows alert
 * and not the accent of other toggles.
 */
#include "family/BypassToggle.h"

#include "family/FamilyFont.h"
#include "family/FamilyLookAndFeel.h"

namespace family
{

void BypassToggle::paintButton(juce::Graphics& g, bool highlighted, bool)
{
    const auto& p = familyPalette(*this);
    const auto r = getLocalBounds().toFloat().reduced(1.0f);
    const auto radius = r.getHeight() / 2.0f;

    if (getToggleState())
    {
        g.setColour(p.alert);
        g.fillRoundedRectangle(r, radius);
        // Stays set for the text drawn after the branches.
        g.setColour(p.onAccent);
    }
    else
    {
        g.setColour(highlighted ? p.textDim : p.line);
        g.drawRoundedRectangle(r, radius, 1.3f);
        g.setColour(p.text.withAlpha(0.75f));
    }

    g.setFont(familyFont(13.0f, false));
    // The label is fixed; the button's own text is not read here.
    g.drawText("Bypass", r, juce::Justification::centred, true);
}

} // namespace family
