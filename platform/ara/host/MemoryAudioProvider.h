#pragma once

#include "platform/ara/host/AudioProvider.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

namespace arahost
{

// Audio held in memory. Its content can be replaced (same format) while reads go on: a read
// sees either the old or the new content, never a mix.
class MemoryAudioProvider : public AudioProvider
{
public:
    MemoryAudioProvider(juce::AudioBuffer<float> audio, double sampleRate);

    int getNumChannels() const override { return numChannels; }
    double getSampleRate() const override { return rate; }
    juce::int64 getNumSamples() const override { return numSamples; }
    bool read(float* const* channels, juce::int64 position, int count) override;

    // Any thread. The new audio must have the same channel and sample counts.
    void replaceContent(juce::AudioBuffer<float> audio);

private:
    const int numChannels;
    const juce::int64 numSamples;
    const double rate;
    juce::SpinLock contentLock; // held only to copy or swap the pointer
    std::shared_ptr<const juce::AudioBuffer<float>> content;
};

} // namespace arahost
