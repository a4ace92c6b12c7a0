/*
 * Paints a ring with a half disc in a centred 16 x 16 square, whatever the button's size.
 */
#include "family/ThemeButton.h"

#include "family/FamilyLookAndFeel.h"

namespace family
{

ThemeButton::ThemeButton() : juce::Button("theme")
{
    setTooltip("Switch light / dark");
    setWantsKeyboardFocus(false);
}

void ThemeButton::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    const auto& p = familyPalette(*this);
    const auto ox = (float)(getWidth() - 16) / 2.0f;
    const auto oy = (float)(getHeight() - 16) / 2.0f;

    g.setColour(highlighted || down ? p.text : p.textDim);
    // Half of the 1.5 stroke lies outside the ellipse, so the 0.75 inset keeps it within the
    // square.
    g.drawEllipse(ox + 0.75f, oy + 0.75f, 14.5f, 14.5f, 1.5f);

    juce::Path rightHalf;
    // Angles run clockwise from twelve o'clock, so 0 to pi is the right half.
    rightHalf.addPieSegment(ox + 2.5f, oy + 2.5f, 11.0f, 11.0f, 0.0f,
                            juce::MathConstants<float>::pi, 0.0f);
    g.fillPath(rightHalf);
}

} // namespace family
