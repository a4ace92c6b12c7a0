#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zrtarrow
{

// The transport along the bottom of the window: go to the start, play or stop, and where the
// playhead is, beside the track's length and how much of it the plug-in keeps.
class TransportBar : public juce::Component
{
public:
    TransportBar();

    std::function<void()> onToStart, onPlay;

    // Positions and lengths in samples at the rate.
    void show(long long position, long long length, long long kept, double rate, bool playing);
    juce::String getPosition() const { return position.getText(); }
    juce::String getSummary() const { return summary.getText(); }

    // h:mm:ss.mmm, the way the readout writes a time.
    static juce::String clockText(double seconds);

    void resized() override;

private:
    juce::TextButton toStart{"Start"}, play{"Play"};
    juce::Label position, summary;
};

} // namespace zrtarrow
