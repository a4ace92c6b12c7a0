#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

// Zoom out, zoom in, fit and follow: four pills drawn side by side in one 148 x 22 component.
// The button under the release fires, whatever the press was on. The editor wires the
// callbacks to the waveform view and sets the flags at every tick. Message thread only.
class ZoomButtons : public juce::Component, public juce::SettableTooltipClient
{
public:
    enum Button
    {
        zoomOut,
        zoomIn,
        fit,
        follow,
        none = -1
    };

    ZoomButtons();
    ~ZoomButtons() override;

    // The button whose hit range holds x (pixels); none in the gaps between them or outside.
    int buttonAt(int x) const;
    int hovered() const { return hover; }

    void mouseMove(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

    std::function<void()> onZoomOut;
    std::function<void()> onZoomIn;
    std::function<void()> onFit;
    std::function<void()> onFollow;
    std::array<bool, 4> enabled{true, true, true, true};
    bool followOn = true; // mirrors the view's follow state

private:
    void paintButton(juce::Graphics&, int index);

    int hover = none;
};
