#pragma once

#include "platform/ara/host/AudioProvider.h"

#include <atomic>
#include <memory>

namespace arahost
{

// Wraps another provider for tests of failure and timing: reads that reach a chosen position
// fail, and every read can be made to take a while. Settings may change from any thread.
class TestAudioProvider : public AudioProvider
{
public:
    explicit TestAudioProvider(std::shared_ptr<AudioProvider> wrapped);

    int getNumChannels() const override { return inner->getNumChannels(); }
    double getSampleRate() const override { return inner->getSampleRate(); }
    juce::int64 getNumSamples() const override { return inner->getNumSamples(); }
    bool read(float* const* channels, juce::int64 position, int numSamples) override;

    // Reads whose range includes this position, or any later one, fail; -1 for none.
    void failFrom(juce::int64 position) { failPosition = position; }
    // Every read first sleeps this long.
    void setDelayMs(int milliseconds) { delayMs = milliseconds; }
    int getReadCount() const { return readCount; }

private:
    const std::shared_ptr<AudioProvider> inner;
    std::atomic<juce::int64> failPosition{-1};
    std::atomic<int> delayMs{0};
    std::atomic<int> readCount{0};
};

} // namespace arahost
