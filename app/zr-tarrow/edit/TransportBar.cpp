/*
 * Shows sample counts as clock times beside two buttons, and passes clicks to callbacks the owner
 * sets. A click changes nothing here: the Play/Stop text and both readouts follow only what show
 * is given, so the owner must call it again after acting on a click.
 */
#include "TransportBar.h"

#include <cmath>

namespace zrtarrow
{

TransportBar::TransportBar()
{
    for (auto* button : {&toStart, &play})
    {
        // Space and Enter belong to the transport, never to a focused button.
        button->setWantsKeyboardFocus(false);
        addAndMakeVisible(*button);
    }
    toStart.setTooltip("Go to the start (Home)");
    play.setTooltip("Play or stop (Space)");
    toStart.onClick = [this]
    {
        if (onToStart)
            onToStart();
    };
    play.onClick = [this]
    {
        if (onPlay)
            onPlay();
    };
    position.setFont(
        juce::Font(juce::Font::getDefaultMonospacedFontName(), 15.0f, juce::Font::plain));
    addAndMakeVisible(position);
    addAndMakeVisible(summary);
    // Gives the labels their text before the owner's first call.
    show(0, 0, 0, 48000.0, false);
}

juce::String TransportBar::clockText(double seconds)
{
    // Rounded to whole milliseconds before it is split, so that a carry reaches the larger fields:
    // 59.9996 s becomes 60000 ms and reads 0:01:00.000. Negative times read as zero.
    const auto ms = static_cast<long long>(std::llround(std::max(0.0, seconds) * 1000.0));
    return juce::String(ms / 3600000) + ":" + juce::String((ms / 60000) % 60).paddedLeft('0', 2) +
           ":" + juce::String((ms / 1000) % 60).paddedLeft('0', 2) + "." +
           juce::String(ms % 1000).paddedLeft('0', 3);
}

void TransportBar::show(long long at, long long length, long long kept, double rate, bool playing)
{
    // A rate of zero or less reads as time zero, never as a division by zero.
    const auto seconds = [rate](long long samples)
    { return rate > 0.0 ? static_cast<double>(samples) / rate : 0.0; };
    play.setButtonText(playing ? "Stop" : "Play");
    position.setText(clockText(seconds(at)), juce::dontSendNotification);
    summary.setText("of " + clockText(seconds(length)) + ", " + clockText(seconds(kept)) + " kept",
                    juce::dontSendNotification);
}

void TransportBar::resized()
{
    auto area = getLocalBounds().reduced(4, 3);
    toStart.setBounds(area.removeFromLeft(56));
    area.removeFromLeft(4);
    play.setBounds(area.removeFromLeft(56));
    area.removeFromLeft(8);
    position.setBounds(area.removeFromLeft(118));
    summary.setBounds(area);
}

} // namespace zrtarrow
