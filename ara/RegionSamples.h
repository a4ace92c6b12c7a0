#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace vornara
{

// Seconds to samples at a rate, halves rounded up. The floor worked out here rather than by the
// library's call: the renderer takes four for every clip of every block.
inline long long secondsToSamples(double seconds, double rate)
{
    const double samples = seconds * rate + 0.5;
    const auto truncated = static_cast<long long>(samples);
    return truncated - (static_cast<double>(truncated) > samples ? 1 : 0);
}

// A half-open range of samples.
struct SampleRange
{
    long long start = 0;
    long long end = 0;
};

// The samples of its source that a region plays, at the source's own rate.
inline SampleRange sourceSamplesOf(const juce::ARAPlaybackRegion& region, double sourceRate)
{
    const double start = region.getStartInAudioModificationTime();
    return {secondsToSamples(start, sourceRate),
            secondsToSamples(start + region.getDurationInAudioModificationTime(), sourceRate)};
}

} // namespace vornara
