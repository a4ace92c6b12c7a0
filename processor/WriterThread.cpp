/*
 * Runs a writer callback on its own thread, fed through a ring of three slots. The caller copies
 * samples into the slot at fillSlot without the lock, then queueFilled hands it over; run takes
 * slots from firstQueued in order and calls the writer outside the lock. The mutex guards the
 * queue counts and flags, and one condition variable signals in both directions. finish lets the
 * queue be written out, while the destructor drops what is left; both join the worker.
 */
#include "processor/WriterThread.h"

#include <algorithm>

namespace vorn
{

namespace
{

constexpr size_t numSlots = 3;

} // namespace

WriterThread::WriterThread(int numChannels, int slotFrames, Writer writerToUse)
    : writer(std::move(writerToUse)), lengths(numSlots, 0)
{
    for (size_t i = 0; i < numSlots; ++i)
        slots.emplace_back(numChannels, slotFrames);
    worker = std::thread([this] { run(); });
}

WriterThread::~WriterThread()
{
    if (worker.joinable())
        stop(true);
}

bool WriterThread::write(const float* const* channels, int numFrames)
{
    const int slotFrames = slots.front().getNumSamples();
    // With 65536-frame slots and 16384-frame blocks, four blocks fill a slot and the fifth call
    // queues it.
    for (int done = 0; done < numFrames;)
    {
        if (filled == slotFrames && !queueFilled())
            return false;
        {
            // The slot being filled is not queued, so it is the caller's alone; a failure seen
            // here stops the caller before more work.
            const std::lock_guard<std::mutex> held(lock);
            if (failed)
                return false;
        }
        const int count = std::min(slotFrames - filled, numFrames - done);
        auto& buffer = slots[fillSlot];
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            buffer.copyFrom(c, filled, channels[c] + done, count);
        filled += count;
        done += count;
    }
    return true;
}

bool WriterThread::queueFilled()
{
    std::unique_lock<std::mutex> held(lock);
    lengths[fillSlot] = filled;
    ++numQueued;
    fillSlot = (fillSlot + 1) % numSlots;
    filled = 0;
    changed.notify_all();
    // With all three slots queued, fillSlot is one the worker still needs, so the caller waits
    // until it is released.
    changed.wait(held, [this] { return numQueued < numSlots || failed; });
    return !failed;
}

bool WriterThread::finish()
{
    if (filled > 0 && !queueFilled())
    {
        stop(true);
        return false;
    }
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
            // Stopping alone does not end the loop; it goes on until the queue is empty.
            if (numQueued == 0)
                return;
            slot = firstQueued;
            drop = dropping || failed;
        }
        // The slot stays counted in numQueued while it is written, which keeps the caller from
        // refilling it. After a failure, later slots are passed over without calling the writer.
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
