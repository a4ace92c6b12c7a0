/*
 * Sets up the Depth slider and the text it shows, with the low end of vorn::depthDbRange standing
 * for off.
 */
#include "editor/DepthSlider.h"

#include "engine/ControlRanges.h"

juce::String depthText(double depthDb)
{
    // The gain decides what reads as off, so the label agrees with depthGain.
    if (vorn::depthGain(static_cast<float>(depthDb)) == 0.0f)
        return "Depth off";
    return "Depth " + juce::String(depthDb) + " dB";
}

void configureDepthSlider(juce::Slider& slider)
{
    const auto off = static_cast<double>(vorn::depthDbRange.low);
    slider.setSliderStyle(juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle(juce::Slider::TextBoxRight, true, 96, 20);
    slider.setNormalisableRange({off, static_cast<double>(vorn::depthDbRange.high), 0.5});
    slider.setDoubleClickReturnValue(true, off);
    slider.textFromValueFunction = depthText;
    slider.setTooltip("How far the cut parts are turned down. Off: silence. Raise it to keep "
                      "some of the room between the sounds.");
    slider.setValue(off, juce::dontSendNotification);
    // setValue leaves the text alone when the value is unchanged, so it is refreshed here.
    slider.updateText();
}
