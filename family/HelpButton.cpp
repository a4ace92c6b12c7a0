/*
 * Flips the shared help setting on a click and draws a "?" in an 18-pixel circle. The button keeps
 * no state of its own: each paint asks helpOn(). A click writes the setting before it repaints, so
 * that paint already sees the new value.
 */
#include "family/HelpButton.h"

#include "family/FamilyFont.h"
#include "family/FamilyLookAndFeel.h"
#include "family/HelpSetting.h"

namespace family
{

HelpButton::HelpButton() : juce::Button("help")
{
    setTooltip("Pop-up help: on or off");
    setWantsKeyboardFocus(false);
    onClick = [this]
    {
        setHelpOn(!helpOn(), juce::Time::getMillisecondCounter());
        repaint();
    };
}

void HelpButton::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    const auto& p = familyPalette(*this);
    const auto ox = (float)(getWidth() - 18) / 2.0f;
    const auto oy = (float)(getHeight() - 18) / 2.0f;

    if (helpOn())
    {
        g.setColour(p.accent);
        g.fillEllipse(ox, oy, 18.0f, 18.0f);
        g.setColour(p.onAccent);
    }
    else
    {
        g.setColour(highlighted || down ? p.text : p.textDim);
        // Inset by half the 1.5 stroke: 16.5 + 1.5 makes the ring as wide as the filled circle.
        g.drawEllipse(ox + 0.75f, oy + 0.75f, 16.5f, 16.5f, 1.5f);
    }

    g.setFont(familyFont(13.0f, false));
    g.drawText("?", juce::roundToInt(ox), juce::roundToInt(oy), 18, 18,
               juce::Justification::centred, true);
}

} // namespace family
