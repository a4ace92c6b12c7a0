#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// Where everything of the editor goes for a content of width x height pixels: a fixed column
// of header, waveform card, controls panel and bypass strip, in which extra width widens
// everything and extra height goes to the waveform only.
struct EditorLayout
{
    juce::Rectangle<int> themeButton, helpButton, bypassStrip;
    juce::Rectangle<int> listenToggle; // at the strip's left, across from the bypass
    juce::Rectangle<int> waveCard, wave, zoomButtons;
    // The card's header texts, left and right of the zoom buttons, each up to them.
    juce::Rectangle<int> clipName, summary;
    juce::Rectangle<int> exportButton, exportChip;
    juce::Rectangle<int> controlsPanel;
    std::array<juce::Rectangle<int>, 5> knobCells; // one column per knob, caption included
    std::array<juce::Rectangle<int>, 5> knobs;
    juce::Rectangle<int> modeSwitch, depthSlider, roomToneToggle, trimToggle;
};

EditorLayout layoutEditor(int width, int height);
