#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace kittest
{

// The component and its children painted into a transparent image by the software renderer.
juce::Image paint(juce::Component& component);

// An image of the given size painted by a drawing function.
juce::Image paint(int width, int height, const std::function<void(juce::Graphics&)>& draw);

// Passes when every channel of the pixel at (x, y) is within tolerance of expected.
::testing::AssertionResult pixelIs(const juce::Image& image, int x, int y, juce::Colour expected,
                                   int tolerance = 3);

// The summed coverage (alpha) of all pixels in area: how much ink was laid down.
double ink(const juce::Image& image, juce::Rectangle<int> area);

// A mouse event at (x, y) in component, pressed at pressX, as the framework would send it.
juce::MouseEvent mouseAt(juce::Component& component, float x, float y, float pressX = 0.0f,
                         juce::Component* original = nullptr);

} // namespace kittest
