#pragma once

#include <juce_graphics/juce_graphics.h>

namespace family
{

// The kit's colours. Widgets read the palette in force through familyPalette(component);
// FamilyLookAndFeel::setDark installs one of the two columns. A plain copyable value.
struct FamilyPalette
{
    juce::Colour background;    // editor background, top of its gradient
    juce::Colour backgroundLow; // bottom of the gradient; the bypass strip
    juce::Colour surface;       // small raised surfaces: chips, the time pill's text
    juce::Colour overlay;       // translucent overlay
    juce::Colour text;          // main text and strong marks
    juce::Colour textDim;       // secondary text, labels, captions, quiet outlines
    juce::Colour line;          // tracks, hairlines, disabled fills
    juce::Colour accent;        // filled buttons, slider values, highlights
    juce::Colour alert;         // alarm fill: the bypass toggle when bypassed
    juce::Colour onAccent;      // text on an accent or alert fill
    juce::Colour knob;          // slider thumbs, value pills
    juce::Colour well;          // trough of the segmented switch
    juce::Colour raised;        // selected segment, hover fills
    juce::Colour leaf;          // green value colour of rotary sliders marked "leaf"
    float shadow = 1.0f;        // multiplies the opacity of every drop shadow

    static FamilyPalette light();
    static FamilyPalette dark();
};

} // namespace family
