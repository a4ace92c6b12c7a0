#pragma once

#include <juce_core/juce_core.h>

namespace arahost
{

// The host's audio behind one audio source. The format is fixed for the provider's lifetime;
// reads come from any thread, several at once (analysis, read-ahead, message thread).
class AudioProvider
{
public:
    virtual ~AudioProvider() = default;

    virtual int getNumChannels() const = 0;
    virtual double getSampleRate() const = 0; // Hz
    virtual juce::int64 getNumSamples() const = 0;

    // Fills numSamples samples from position (inside the source) into one buffer per channel;
    // a null buffer skips that channel. Returns false when the samples cannot be delivered.
    virtual bool read(float* const* channels, juce::int64 position, int numSamples) = 0;
};

} // namespace arahost
