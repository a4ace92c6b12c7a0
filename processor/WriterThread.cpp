#include "EncoderThread.h"

#include <algorithm>

namespace zrtarrow
{

namespace
{

constexpr size_t numSlots = 4;

} // namespace

EncoderThread::EncoderThread(std::unique_ptr<AudioEncoder> encoder, int numChannels,
                             int blockFrames)
    : inner(std::move(encoder)), lengths(numSlots, 0)
{
    for (size_t i = 0; i < numSlots; ++i)
        slots.emplace_back(numChannels, blockFrames);
    worker = std::thread([this] { run(); });
}

EncoderThread::~EncoderThread()
{
    if (worker.joinable())
        stop(true);
}

bool EncoderThread::writeHeader()
{
    // Nothing is queued before the header, so the thread does not touch the encoder yet.
    return inner->writeHeader();
}

bool EncoderThread::write(const float* const* channels, int numFrames)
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

bool EncoderThread::finish()
{
    return stop(false) && inner->finish();
}

long long EncoderThread::getFileSize() const
{
    return inner->getFileSize();
}

long long EncoderThread::getClippedSamples() const
{
    return inner->getClippedSamples();
}

void EncoderThread::run()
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
        const bool written =
            drop || inner->write(slots[slot].getArrayOfReadPointers(), lengths[slot]);
        {
            const std::lock_guard<std::mutex> held(lock);
            firstQueued = (firstQueued + 1) % numSlots;
            --numQueued;
            failed = failed || !written;
        }
        changed.notify_all();
    }
}

bool EncoderThread::stop(bool dropQueued)
{
    {
        const std::lock_guard<std::mutex> held(lock);
        stopping = true;
        dropping = dropQueued;
    }
    changed.notify_all();
    worker.join();
    return !failed;
}

} // namespace zrtarrow
