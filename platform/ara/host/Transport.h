#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace arahost
{

struct TransportOptions
{
    double sampleRate = 48000.0;
    int blockSize = 512;
    // Realtime paces the blocks at the speed of the audio; offline runs them flat out and
    // tells the processor it is rendering offline.
    bool realtime = false;
};

// The host's transport for one plug-in instance: runs the processor's audio callback block by
// block on an audio thread of its own, with a playhead, and collects the output. Control calls
// come from the message thread; position requests from anywhere, applied at the next block.
// The processor must outlive the transport.
class Transport : private juce::AudioPlayHead
{
public:
    Transport(juce::AudioProcessor& processor, TransportOptions options);
    ~Transport() override;

    // Message thread: the host's prepareToPlay and releaseResources for the processor.
    void prepare();
    void release();

    // Samples on the host's timeline; the position moves only while playing.
    void setPositionInSamples(juce::int64 samples) { position = samples; }
    juce::int64 getPositionInSamples() const { return position; }
    void setPlaying(bool shouldPlay) { playing = shouldPlay; }
    bool isPlaying() const { return playing; }
    // A move the plug-in asked for (seconds); takes effect at the start of the next block.
    void requestPosition(double seconds);

    // Runs numSamples samples of audio through the processor (the input, or silence when it is
    // null or shorter) and returns its output. Message thread; it keeps dispatching messages
    // while the audio thread works.
    juce::AudioBuffer<float> render(int numSamples,
                                    const juce::AudioBuffer<float>* input = nullptr);

private:
    juce::Optional<PositionInfo> getPosition() const override;
    void runBlocks(juce::AudioBuffer<float>& audio);

    juce::AudioProcessor& processor;
    const TransportOptions options;
    bool prepared = false;
    std::atomic<juce::int64> position{0};
    std::atomic<bool> playing{false};
    std::atomic<juce::int64> requestedPosition{-1}; // -1: none
};

} // namespace arahost
