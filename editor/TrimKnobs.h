#pragma once

#include "engine/Controls.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// One of the five trim knobs: the field of vorn::Controls it edits, its range and its text.
struct TrimKnob
{
    const char* caption;
    float vorn::Controls::*field;
    juce::NormalisableRange<double> range;
    double defaultValue; // also what a double-click or an Alt-click sets
    juce::String (*text)(double value);
    const char* help;
};

// Threshold, Pre-roll, Tail, Min silence and Fade, in the order of the panel; the readout
// names them 1 to 5 in the same order.
const std::array<TrimKnob, 5>& trimKnobs();

// Range, text box, reset value, text and help text; shows the default. The owner sets
// onValueChange and adds the slider.
void configureKnob(juce::Slider& slider, const TrimKnob& knob);

// "THRESHOLD -45 dB": what the waveform view shows while the knob is pointed at or held.
juce::String readoutText(const TrimKnob& knob, double value);
