/*
 * Paints small labels in a letter-spaced 10.5-pixel font. Both functions leave their colour and
 * font set in the graphics context, so a caller that draws on must set its own.
 */
#include "family/Drawing.h"

#include "family/FamilyFont.h"

namespace family
{

void drawCaption(juce::Graphics& g, const FamilyLookAndFeel& lookAndFeel, const juce::String& text,
                 juce::Rectangle<int> area)
{
    g.setColour(lookAndFeel.palette.textDim);
    g.setFont(familyFont(10.5f, false).withExtraKerningFactor(0.12f));
    g.drawText(text.toUpperCase(), area.withHeight(14), juce::Justification::centred, true);
}

void drawChip(juce::Graphics& g, const FamilyPalette& palette, const juce::String& text, float x,
              float y, bool alignRight, juce::Colour textColour, bool outlined)
{
    const auto font = familyFont(10.5f, false).withExtraKerningFactor(0.05f);
    // Measured with the same spaced font that draws it; the 12 leaves 6 pixels on each side.
    const auto width = font.getStringWidthFloat(text) + 12.0f;
    // With alignRight, x = 200 and a width of 42, the chip spans 158 to 200.
    const juce::Rectangle<float> chip(alignRight ? x - width : x, y, width, 15.0f);

    g.setColour(palette.surface.withAlpha(0.92f));
    g.fillRoundedRectangle(chip, 7.5f);
    if (outlined)
    {
        g.setColour(textColour.withAlpha(0.5f));
        // The half-pixel inset keeps the one-pixel line inside the pill; 7 is half the remaining
        // height of 14.
        g.drawRoundedRectangle(chip.reduced(0.5f), 7.0f, 1.0f);
    }

    g.setColour(textColour);
    g.setFont(font);
    g.drawText(text, chip, juce::Justification::centred, true);
}

} // namespace family
