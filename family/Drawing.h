#pragma once

#include "family/FamilyLookAndFeel.h"

namespace family
{

// A caption above a control: upper case, centred, in the palette's textDim. It takes the top
// 14 pixels of area, whatever its height.
void drawCaption(juce::Graphics& g, const FamilyLookAndFeel& lookAndFeel, const juce::String& text,
                 juce::Rectangle<int> area);

// A small label on a surface-coloured pill 15 pixels high, as wide as its text plus 12.
// (x, y) is the chip's top-left corner in pixels, or its top-right corner when alignRight is
// set; outlined adds a hairline in the text colour around the pill.
void drawChip(juce::Graphics& g, const FamilyPalette& palette, const juce::String& text, float x,
              float y, bool alignRight, juce::Colour textColour, bool outlined);

} // namespace family
