#include "editor/TrimKnobs.h"

namespace
{

juce::String decibels(double v)
{
    // Six significant digits and no trailing zeros, -45 dB, -44.9 dB, with a point whatever
    // the C library's locale, as the waveform view's pill writes it.
    return juce::String(v) + " dB";
}

juce::String wholeMilliseconds(double v)
{
    return juce::String(juce::roundToInt(v)) + " ms";
}

juce::String tenthsOfMilliseconds(double v)
{
    return juce::String(v, 1) + " ms";
}

} // namespace

const std::array<TrimKnob, 5>& trimKnobs()
{
    // A skew of 0.5 gives the short end of Tail and Min silence more of the knob's travel.
    static const std::array<TrimKnob, 5> knobs{{
        {"Threshold",
         &vorn::Controls::thresholdDb,
         {-70.0, -10.0, 0.1, 1.0},
         -45.0,
         decibels,
         "Anything quieter than this counts as silence. Right-click to set it from this clip's "
         "noise floor."},
        {"Pre-roll",
         &vorn::Controls::preRollMs,
         {0.0, 200.0, 1.0, 1.0},
         10.0,
         wholeMilliseconds,
         "How much to keep before a sound starts, so the attack is never clipped."},
        {"Tail",
         &vorn::Controls::tailMs,
         {0.0, 1000.0, 1.0, 0.5},
         150.0,
         wholeMilliseconds,
         "How much to keep after a sound ends, so it can ring out."},
        {"Min silence",
         &vorn::Controls::gapMs,
         {20.0, 2000.0, 1.0, 0.5},
         200.0,
         wholeMilliseconds,
         "All silences: a gap shorter than this is left alone."},
        {"Fade",
         &vorn::Controls::fadeMs,
         {1.0, 50.0, 0.5, 1.0},
         5.0,
         tenthsOfMilliseconds,
         "Length of the fade at each cut."},
    }};
    return knobs;
}

void configureKnob(juce::Slider& slider, const TrimKnob& knob)
{
    // The range comes first, because setValue limits to the range in force: under a slider's
    // initial 0 to 10, a Tail of 150 ms would end up as 10.
    slider.setNormalisableRange(knob.range);
    slider.setTextBoxStyle(juce::Slider::TextBoxBelow, false, 80, 18);
    slider.setDoubleClickReturnValue(true, knob.defaultValue);
    slider.textFromValueFunction = knob.text;
    slider.setTooltip(knob.help);
    slider.setValue(knob.defaultValue, juce::dontSendNotification);
    // Assigning textFromValueFunction does not refresh the text box, and setValue may find nothing
    // to change, so the text is rebuilt here.
    slider.updateText();
}

juce::String readoutText(const TrimKnob& knob, double value)
{
    return juce::String(knob.caption).toUpperCase() + " " + knob.text(value);
}
