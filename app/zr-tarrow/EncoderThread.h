#pragma once

#include "AudioEncoder.h"

#include "processor/WriterThread.h"

#include <memory>

namespace zrtarrow
{

// An encoder that encodes and writes on a thread of its own while the caller renders what comes
// next.
class EncoderThread : public AudioEncoder
{
public:
    EncoderThread(std::unique_ptr<AudioEncoder> encoder, int numChannels)
        : inner(std::move(encoder)), thread(numChannels, vorn::WriterThread::fileSlotFrames,
                                            [this](const float* const* channels, int numFrames)
                                            { return inner->write(channels, numFrames); })
    {
    }

    // Nothing is queued before the header, so the thread does not touch the encoder yet.
    bool writeHeader() override { return inner->writeHeader(); }
    bool write(const float* const* channels, int numFrames) override
    {
        return thread.write(channels, numFrames);
    }
    bool finish() override { return thread.finish() && inner->finish(); }
    long long getFileSize() const override { return inner->getFileSize(); }
    long long getClippedSamples() const override { return inner->getClippedSamples(); }

private:
    const std::unique_ptr<AudioEncoder> inner;
    vorn::WriterThread thread;
};

} // namespace zrtarrow
