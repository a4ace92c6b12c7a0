/*
 * Builds the two colour sets as plain values, one function each, with no state kept between calls.
 * Both functions set every field of the struct; a colour left out would stay transparent black,
 * the default of juce::Colour, and draw nothing. The hex values are ARGB, with the opacity in the
 * top byte.
 */
#include "family/FamilyPalette.h"

namespace family
{

FamilyPalette FamilyPalette::light()
{
    FamilyPalette p;
    p.background = juce::Colour(0xfff8f4ec);
    p.backgroundLow = juce::Colour(0xffeee9df);
    p.surface = juce::Colour(0xfffdfbf6);
    // Fully transparent: the overlay leaves no mark in this palette.
    p.overlay = juce::Colour(0x00000000);
    p.text = juce::Colour(0xff26231e);
    p.textDim = juce::Colour(0xff8f897e);
    p.line = juce::Colour(0xffe6e0d4);
    p.accent = juce::Colour(0xffef7d2d);
    p.alert = juce::Colour(0xffd8444f);
    p.onAccent = juce::Colour(0xffffffff);
    p.knob = juce::Colour(0xffffffff);
    p.well = juce::Colour(0xffede8de);
    p.raised = juce::Colour(0xffffffff);
    p.leaf = juce::Colour(0xff5f9a48);
    p.shadow = 1.0f;
    return p;
}

FamilyPalette FamilyPalette::dark()
{
    FamilyPalette p;
    p.background = juce::Colour(0xff1f1d1a);
    p.backgroundLow = juce::Colour(0xff151412);
    p.surface = juce::Colour(0xff2a2724);
    // White at 15 of 255, about 6 % opacity.
    p.overlay = juce::Colour(0x0fffffff);
    p.text = juce::Colour(0xffefece6);
    p.textDim = juce::Colour(0xff958e83);
    p.line = juce::Colour(0xff3b3833);
    p.accent = juce::Colour(0xffff9447);
    p.alert = juce::Colour(0xffff6b7a);
    p.onAccent = juce::Colour(0xff1f1005);
    p.knob = juce::Colour(0xfff2f3f5);
    p.well = juce::Colour(0xff1b1a17);
    p.raised = juce::Colour(0xff403c36);
    p.leaf = juce::Colour(0xff86c065);
    // Shadows on a dark ground need more opacity to read at all.
    p.shadow = 3.2f;
    return p;
}

} // namespace family
