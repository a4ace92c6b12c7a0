#pragma once

#include "EditTrack.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>

namespace zrtarrow
{

// The app's transport: plays the track out of the audio device by running the processor block
// by block on the device's audio thread, as a DAW does. Without a device it still keeps the
// position. Control calls from the message thread.
class AudioOutput : private juce::AudioIODeviceCallback, private juce::AudioPlayHead
{
public:
    explicit AudioOutput(EditTrack& track);
    ~AudioOutput() override;

    // Opens the default device (JACK when a server runs and the framework has it, else ALSA).
    // Empty when one plays, else why none does.
    juce::String openDevice();
    juce::AudioDeviceManager& getDeviceManager() { return devices; }
    bool hasDevice() const { return devices.getCurrentAudioDevice() != nullptr; }

    // Lets go of the processor for a job that runs it offline, and takes it back.
    void suspend();
    void resume();

    void setPlaying(bool shouldPlay);
    bool isPlaying() const { return playing; }
    void setPlayheadSamples(long long samples) { position = samples; }
    long long getPlayheadSamples() const { return position; }

    // After clips came or went: where playing stops, and the device at the clips' sample rate
    // (the plug-in plays no clip at another rate).
    void trackChanged();

    // The device's own calls, open to tests that play without a device: prepares the processor
    // for blocks of up to this many samples, runs one block, lets go.
    void prepare(double sampleRate, int maximumBlockSize);
    void renderBlock(float* const* outputs, int numOutputs, int numSamples);
    void release();

private:
    void audioDeviceIOCallbackWithContext(const float* const* inputs, int numInputs,
                                          float* const* outputs, int numOutputs, int numSamples,
                                          const juce::AudioIODeviceCallbackContext&) override;
    void audioDeviceAboutToStart(juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;
    juce::Optional<PositionInfo> getPosition() const override;

private:
    EditTrack& track;
    juce::AudioDeviceManager devices;
    juce::AudioBuffer<float> block;
    juce::MidiBuffer midi;
    double rate = 48000.0;
    bool prepared = false;
    std::atomic<long long> position{0};
    std::atomic<long long> blockPosition{0}; // where the block in progress starts
    std::atomic<long long> length{0};
    std::atomic<bool> playing{false};
};

} // namespace zrtarrow
