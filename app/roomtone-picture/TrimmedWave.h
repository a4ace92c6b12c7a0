#pragma once

#include "family/FamilyPalette.h"
#include "waveview/Column.h"

#include <vector>

// Columns of rendered audio in area as the waveform view draws a clip: on its rounded ground,
// each as high as its peak in decibels, kept parts in the accent, and cut parts in a paler
// accent where they sound, a grey hairline where they are silent. The columns share the width
// evenly, so more of them than logical pixels fill a high-density image's pixels.
void drawTrimmedWave(juce::Graphics& g, const family::FamilyPalette& palette,
                     const std::vector<vorn::Column>& columns, juce::Rectangle<float> area);
