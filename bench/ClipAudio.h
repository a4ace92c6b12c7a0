#pragma once

#include "platform/ara/host/AudioProvider.h"

// The recordings the renderer benches play: stereo at 48 kHz, ten seconds unless said otherwise,
// made on request.
namespace benchclips
{

constexpr double rate = 48000.0;
constexpr juce::int64 clipLength = 480000;

// A second of hum at the start (long enough to take room tone from), half a second at the end
// and speech-like sound in between; the seed makes each recording its own.
class ClipAudio : public arahost::AudioProvider
{
public:
    explicit ClipAudio(int clipSeed, juce::int64 samples = clipLength)
        : seed(clipSeed), length(samples)
    {
    }
    int getNumChannels() const override { return 2; }
    double getSampleRate() const override { return rate; }
    juce::int64 getNumSamples() const override { return length; }
    bool read(float* const* channels, juce::int64 position, int count) override
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < count; ++i)
            {
                const auto p = position + i;
                const bool hum = p < 48000 || p >= length - 24000;
                const float level = 0.1f + 0.0008f * static_cast<float>((p * 37 + seed) % 1000);
                channels[c][i] = (hum ? 0.001f : level) * (c == 0 ? 1.0f : -1.0f);
            }
        return true;
    }

private:
    const int seed;
    const juce::int64 length;
};

} // namespace benchclips
