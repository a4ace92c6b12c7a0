#pragma once

#include "platform/ara/host/AudioProvider.h"
#include "platform/ara/host/HostThread.h"

#include <memory>

namespace arahost
{

// Wraps another provider so that every read, from whatever thread, is made on the host's thread
// (HostThread), as the readers of some DAWs are.
class HostThreadAudioProvider : public AudioProvider
{
public:
    HostThreadAudioProvider(std::shared_ptr<AudioProvider> wrapped, HostThread& hostThread);

    int getNumChannels() const override { return inner->getNumChannels(); }
    double getSampleRate() const override { return inner->getSampleRate(); }
    juce::int64 getNumSamples() const override { return inner->getNumSamples(); }
    bool read(float* const* channels, juce::int64 position, int numSamples) override;

private:
    const std::shared_ptr<AudioProvider> inner;
    HostThread& host;
};

} // namespace arahost
