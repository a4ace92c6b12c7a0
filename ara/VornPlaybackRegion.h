#pragma once

#include "engine/ThresholdSuggestion.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

// One clip on the host's timeline, with the threshold its own noise floor suggests.
class VornPlaybackRegion : public juce::ARAPlaybackRegion
{
public:
    using juce::ARAPlaybackRegion::ARAPlaybackRegion;

    // Message thread only. Empty until the clip's source has been analysed; found again when
    // the source is analysed anew or the clip covers other samples of it.
    std::optional<vorn::ThresholdSuggestion> suggestion;
    int suggestionEnvelopeVersion = -1;
    long long suggestionStart = -1, suggestionEnd = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VornPlaybackRegion)
};
