#pragma once

#include "engine/Segment.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// What the plug-in plays for a recording as the only clip of a track, trimmed as the main job
// trims (every silence cut at -40 dB). Message thread; a failure says why in error.
struct TrimmedRender
{
    juce::AudioBuffer<float> audio;
    std::vector<vorn::Segment> kept; // in samples of audio
    juce::String error;
};

// roomTone fills the cut parts with the recording's room tone; without it they are silent.
TrimmedRender renderTrimmed(const juce::File& recording, bool roomTone);
