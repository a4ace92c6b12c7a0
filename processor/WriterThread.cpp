#include "processor/WriterThread.h"

#include <algorithm>

namespace vorn
{

namespace
{

constexpr size_t numSlots = 4;

} // namespace

WriterThread::WriterThread(int numChannels, int blockFrames, Writer writerToUse)
    : writer(std::move(writerToUse)), lengths(numSlots, 0)
{
    for (size_t i = 0; i < numSlots; ++i)
        slots.emplace_back(numChannels, blockFrames);
    worker = std::thread([this] { run(); });
}

WriterThread::~WriterThread()
{
    if (worker.joinable())
        stop(true);
}

bool WriterThread::write(const float* const* channels, int numFrames)
{
    const int blockFrames = slots.front().getNumSamples();
    for (int done = 0; done < numFrames;)
    {
        size_t slot = 0;
        {
            std::unique_lock<std::mutex> held(lock);
            changed.wait(held, [this] { return numQueued < numSlots || failed; });
            if (failed)
                return false;
            slot = (firstQueued + numQueued) % numSlots;
        }
        // A slot not queued is the caller's alone.
        const int count = std::min(blockFrames, numFrames - done);
        auto& buffer = slots[slot];
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            buffer.copyFrom(c, 0, channels[c] + done, count);
        lengths[slot] = count;
        {
            const std::lock_guard<std::mutex> held(lock);
            ++numQueued;
        }
        changed.notify_all();
        done += count;
    }
    return true;
}

bool WriterThread::finish()
{
    return stop(false);
}

void WriterThread::run()
{
    for (;;)
    {
        size_t slot = 0;
        bool drop = false;
        {
            std::unique_lock<std::mutex> held(lock);
            changed.wait(held, [this] { return numQueued > 0 || stopping; });
            if (numQueued == 0)
                return;
            slot = firstQueued;
            drop = dropping || failed;
        }
        const bool written = drop || writer(slots[slot].getArrayOfReadPointers(), lengths[slot]);
        {
            const std::lock_guard<std::mutex> held(lock);
            firstQueued = (firstQueued + 1) % numSlots;
            --numQueued;
            failed = failed || !written;
        }
        changed.notify_all();
    }
}

bool WriterThread::stop(bool dropQueued)
{
    {
        const std::lock_guard<std::mutex> held(lock);
        stopping = true;
        dropping = dropQueued;
    }
    changed.notify_all();
    if (worker.joinable())
        worker.join();
    return !failed;
}

} // namespace vorn
