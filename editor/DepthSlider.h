#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The Depth control in the bottom strip: how far the cut parts are turned down, from off
// (silence) through -60 to 0 dB. A bar rather than a sixth knob, so that the row of five stays
// as it is.

// "Depth off", "Depth -20 dB".
juce::String depthText(double depthDb);

// Range, text, reset value and help text; shows off. The owner sets onValueChange.
void configureDepthSlider(juce::Slider& slider);
