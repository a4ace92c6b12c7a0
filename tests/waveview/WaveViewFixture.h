#pragma once

#include "tests/support/FakeEditorHost.h"
#include "waveview/VornWaveView.h"

#include <gtest/gtest.h>

namespace wavetest
{

constexpr double rate = 48000.0;
constexpr int samplesPerStep = 48; // one millisecond

// An envelope of the given levels, one per millisecond at 48 kHz. Mutable, so a test can change
// it behind the view's back to see whether the view computes again.
std::shared_ptr<vorn::Envelope> envelopeOf(std::vector<float> levels);
std::shared_ptr<vorn::Envelope> constantEnvelope(double seconds, float level);

std::shared_ptr<const std::vector<vorn::Segment>> segmentsOf(std::vector<vorn::Segment> segments);

// A display of the whole envelope as one clip starting at source sample 0.
VornDisplay clipDisplay(std::shared_ptr<const vorn::Envelope> envelope,
                        std::shared_ptr<const std::vector<vorn::Segment>> segments = nullptr);

// A mouse event at (x, y), the press having been at (downX, downY).
juce::MouseEvent mouse(juce::Component& c, float x, float y, float downX, float downY,
                       bool dragged = false, juce::ModifierKeys mods = {});

// The view painted into an image of its size, without a display.
juce::Image paintView(VornWaveView& view);

// A view 800 x 248 (waveform area 200 high) on a fake host, showing a 10-second clip.
class WaveViewTest : public ::testing::Test
{
protected:
    static constexpr int width = 800;
    static constexpr int height = 248;
    static constexpr int waveH = 200;

    WaveViewTest();

    void show(const VornDisplay& d, bool bound = true);
    void press(float x, float y);
    void drag(float x, float y);
    void release(float x, float y);
    void click(float x, float y);
    // y of the upper threshold line for a threshold in dB.
    static float lineY(double thresholdDb);
    ::testing::AssertionResult rangeIsValid() const;

    vorntest::FakeEditorHost host;
    juce::uint32 now = 1000;
    VornWaveView view{host};
    float downX = 0.0f, downY = 0.0f;
    bool dragged = false;
};

} // namespace wavetest
