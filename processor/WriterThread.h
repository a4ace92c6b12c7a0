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
// than one core. Blocks are gathered into a few large slots, so the two threads meet once a slot
// rather than once a block; write() waits only while every other slot is still to be written.
// Never on the audio thread.
class WriterThread
{
public:
    using Writer = std::function<bool(const float* const* channels, int numFrames)>;

    // Slots for writing files: a thread switch per 64 K frames costs nothing beside the writing.
    static constexpr int fileSlotFrames = 1 << 16;

    WriterThread(int numChannels, int slotFrames, Writer writer);
    // Without finish(), what is still queued is dropped, not written.
    ~WriterThread();

    // False once the writer has failed.
    bool write(const float* const* channels, int numFrames);
    // Waits until everything queued is written; false when any of it failed.
    bool finish();

private:
    void run();
    // Queues the slot being filled and waits for a free one; false once the writer has failed.
    bool queueFilled();
    bool stop(bool dropQueued);

    const Writer writer;
    std::vector<juce::AudioBuffer<float>> slots;
    std::vector<int> lengths;
    std::mutex lock;
    std::condition_variable changed;
    size_t firstQueued = 0, numQueued = 0;
    // The slot the caller fills, after the queued ones, and how far.
    size_t fillSlot = 0;
    int filled = 0;
    bool stopping = false, dropping = false, failed = false;
    std::thread worker;
};

} // namespace vorn
