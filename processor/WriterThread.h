#pragma once

#include "AudioEncoder.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zrtarrow
{

// Encodes and writes on a thread of its own while the caller renders what comes next: each is
// about half of a render's work, and the machine has more than one core. Blocks are copied into
// a few slots; write() waits only while every slot is still to be written.
class EncoderThread : public AudioEncoder
{
public:
    EncoderThread(std::unique_ptr<AudioEncoder> encoder, int numChannels, int blockFrames);
    // Without finish(), what is still queued is dropped, not written.
    ~EncoderThread() override;

    bool writeHeader() override;
    bool write(const float* const* channels, int numFrames) override;
    bool finish() override;
    long long getFileSize() const override;
    long long getClippedSamples() const override;

private:
    void run();
    // Lets the thread write what is queued (or drop it) and waits for it to end. False when a
    // write failed.
    bool stop(bool dropQueued);

    const std::unique_ptr<AudioEncoder> inner;
    std::vector<juce::AudioBuffer<float>> slots;
    std::vector<int> lengths;
    std::mutex lock;
    std::condition_variable changed;
    size_t firstQueued = 0, numQueued = 0;
    bool stopping = false, dropping = false, failed = false;
    std::thread worker;
};

} // namespace zrtarrow
