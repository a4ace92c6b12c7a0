#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

namespace vornwave
{

struct RulerLabel
{
    float tickX = 0.0f;         // where its time lies
    juce::Rectangle<float> box; // where its text goes
    juce::String text;
};

// The ruler's labels for a view of span seconds from start over width pixels, their boxes
// in the area's rows: each one whole inside the width, the first and last moved in as far
// as needed, and one that cannot fit or would touch the one before it left out.
std::vector<RulerLabel> rulerLabels(double start, double span, int width,
                                    juce::Rectangle<float> area);

// The ruler's playhead pill for a playhead at x, with the margin it erases around itself.
juce::Rectangle<float> rulerPillBox(float x, int width, juce::Rectangle<float> area);

// The labels the pill leaves standing: a label it would half cover is left out whole.
std::vector<RulerLabel> labelsBeside(const std::vector<RulerLabel>& labels,
                                     std::optional<juce::Rectangle<float>> pill);

// The font of the labels.
juce::Font rulerFont();

} // namespace vornwave
