#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace zrtarrow
{

// The transport of an offline bounce: always playing, at the position the host sets.
class OfflinePlayhead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setTimeInSamples(position);
        info.setTimeInSeconds(static_cast<double>(position) / sampleRate);
        info.setIsPlaying(true);
        return info;
    }

    long long position = 0;
    double sampleRate = 48000.0;
};

} // namespace zrtarrow
