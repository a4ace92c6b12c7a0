#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>

// Where the parts of the waveform view lie for a component of width w and height h, in pixels,
// and how levels and thresholds map to heights. Painting and the mouse share these.
namespace vornwave
{

constexpr double floorDb = -72.0; // drawn on the centre line
constexpr float thresholdGrab = 10.0f;
constexpr float edgeGrab = 6.0f;

inline int waveHeight(int h)
{
    return std::max(h, 48) - 48;
}

inline juce::Rectangle<int> waveArea(int w, int h)
{
    return {0, 0, w, waveHeight(h)};
}

inline juce::Rectangle<int> rulerArea(int w, int h)
{
    const auto bottom = std::max(h, 34) - 34;
    const auto height = std::min(14, bottom);
    return {0, bottom - height, w, height};
}

inline juce::Rectangle<int> overviewArea(int w, int h)
{
    const auto height = std::min(28, h);
    return {0, h - height, w, height};
}

// Where a message goes when there is no clip to draw: the whole view, the ruler and the
// overview being absent then.
inline juce::Rectangle<int> messageArea(int w, int h)
{
    return juce::Rectangle<int>(16, 8, w - 32, h - 16).getIntersection({0, 0, w, h});
}

// The ruler's label step in seconds for a view of span seconds over width pixels: the first
// that keeps labels at least 80 pixels apart; past a day, whole days.
inline double rulerStep(double span, int width)
{
    constexpr double steps[] = {0.01, 0.02, 0.05, 0.1,  0.2,   0.5,   1,     2,
                                5,    10,   15,   30,   60,    120,   300,   600,
                                900,  1800, 3600, 7200, 14400, 21600, 43200, 86400};
    const auto target = 80.0 * span / width;
    for (const auto step : steps)
        if (step >= target)
            return step;
    return std::ceil(target / 86400.0) * 86400.0;
}

// 0 at -72 dB and below, 1 at 0 dB: linear in decibels.
inline double normFromDb(double db)
{
    return std::clamp((db - floorDb) / -floorDb, 0.0, 1.0);
}

inline double amplitude(int waveH)
{
    return waveH / 2.0 - 2.0;
}

// Left edge of the ruler's playhead pill (58 wide) for a playhead at x, kept inside the width.
inline float rulerPillX(float x, int width)
{
    return x - 29.0f < 0.0f ? 0.0f : std::min(static_cast<float>(width) - 58.0f, x - 29.0f);
}

// Distance of the two threshold lines from the centre.
inline double thresholdOffset(double thresholdDb, int waveH)
{
    return normFromDb(thresholdDb) * amplitude(waveH);
}

inline bool nearThresholdLine(double y, double thresholdDb, int waveH)
{
    const auto centre = waveH / 2.0;
    const auto offset = thresholdOffset(thresholdDb, waveH);
    return std::abs(y - (centre - offset)) <= thresholdGrab ||
           std::abs(y - (centre + offset)) <= thresholdGrab;
}

// The threshold a pointer at height y stands for, limited to what the threshold control offers.
// An area too low to have an amplitude puts the lines on the centre, the lowest threshold.
inline float thresholdForY(double y, int waveH)
{
    const auto a = amplitude(waveH);
    const auto ratio = a > 0.0 ? std::min(1.0, std::abs(y - waveH / 2.0) / a) : 0.0;
    return static_cast<float>(std::clamp(ratio * -floorDb + floorDb, -70.0, -10.0));
}

} // namespace vornwave
