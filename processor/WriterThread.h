#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vorn
{

// Hands blocks to a writer (encoding and writing a file) on a thread of its own while the caller
// reads and gates what comes next: each is about half of an export's work, and a machine has more
// than one core. Blocks are copied into a few slots; write() waits only while every slot is still
// to be written. Never on the audio thread.
class WriterThread
{
public:
    using Writer = std::function<bool(const float* const* channels, int numFrames)>;

    WriterThread(int numChannels, int blockFrames, Writer writer);
    // Without finish(), what is still queued is dropped, not written.
    ~WriterThread();

    // False once the writer has failed.
    bool write(const float* const* channels, int numFrames);
    // Waits until everything queued is written; false when any of it failed.
    bool finish();

private:
    void run();
    bool stop(bool dropQueued);

    const Writer writer;
    std::vector<juce::AudioBuffer<float>> slots;
    std::vector<int> lengths;
    std::mutex lock;
    std::condition_variable changed;
    size_t firstQueued = 0, numQueued = 0;
    bool stopping = false, dropping = false, failed = false;
    std::thread worker;
};

} // namespace vorn
