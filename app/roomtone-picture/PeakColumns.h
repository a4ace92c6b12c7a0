#pragma once

#include "engine/Segment.h"
#include "waveview/Column.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// count pixel columns over the whole of audio: each the largest magnitude of any channel in
// its samples, kept when at least half of them lie in kept, as the waveform view sorts them.
std::vector<vorn::Column> peakColumns(const juce::AudioBuffer<float>& audio,
                                      const std::vector<vorn::Segment>& kept, int count);
