/*
 * Paints a flat strip with a one-pixel line along its top and keeps the toggle at a fixed distance
 * from the right edge.
 */
#include "family/BypassStrip.h"

#include "family/FamilyLookAndFeel.h"

namespace family
{

BypassStrip::BypassStrip() : toggle("Bypass")
{
    // Together these two keep the keyboard focus where it is when the toggle is clicked.
    toggle.setWantsKeyboardFocus(false);
    toggle.setMouseClickGrabsKeyboardFocus(false);
    toggle.setTooltip("Bypass: plays the sound as it came in, without this plug-in (it stays in "
                      "time with the other tracks). Your music software's own bypass button for "
                      "this plug-in does the same.");
    addAndMakeVisible(toggle);
}

void BypassStrip::paint(juce::Graphics& g)
{
    const auto& p = familyPalette(*this);
    g.fillAll(p.backgroundLow);
    g.setColour(p.textDim.withAlpha(0.25f));
    g.fillRect(0, 0, getWidth(), 1);
}

void BypassStrip::resized()
{
    // Starting 108 from the right and 84 wide, the toggle leaves 24 pixels free beside it.
    toggle.setBounds(getWidth() - 108, 10, 84, 26);
}

} // namespace family
