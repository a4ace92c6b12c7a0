/*
 * Reads interleaved PCM from a file in blocks of up to 32768 frames and spreads it over one float
 * buffer per channel. A reader comes from open, which checks the layout; read then seeks, fills
 * the byte buffer and decodes one channel at a time. The byte buffer and the file position are
 * reused by every read, so reads must not overlap.
 */
#include "platform/ara/host/PcmFileReader.h"

#include <algorithm>

namespace arahost
{

namespace
{

constexpr int framesPerRead = 32768;

// The framework scales every integer format to 32 bits and then by 2^-31; that is exactly this.
template <int bytes>
void decode(const unsigned char* frames, int stride, float* destination, int count)
{
    // 2^-15 for two bytes and 2^-23 for three. A 24-bit integer fits a float's mantissa, so the
    // product is exact.
    constexpr float scale = 1.0f / static_cast<float>(1 << (8 * bytes - 1));
    for (int i = 0; i < count; ++i, frames += stride)
    {
        // The bytes go to the top of the word so that shifting back extends the sign: 00 80
        // becomes 0x80000000, then -32768, then -1.0.
        juce::uint32 v = 0;
        for (int b = 0; b < bytes; ++b)
            v |= static_cast<juce::uint32>(frames[b]) << (8 * b + 32 - 8 * bytes);
        destination[i] =
            static_cast<float>(static_cast<juce::int32>(v) >> (32 - 8 * bytes)) * scale;
    }
}

} // namespace

std::unique_ptr<PcmFileReader> PcmFileReader::open(const juce::File& file, const Layout& layout)
{
    if ((layout.bytesPerSample != 2 && layout.bytesPerSample != 3) || layout.numChannels < 1 ||
        layout.dataStart < 0 || layout.numFrames < 0)
        return nullptr;
    std::unique_ptr<PcmFileReader> reader(new PcmFileReader(file, layout));
    return reader->input.openedOk() ? std::move(reader) : nullptr;
}

PcmFileReader::PcmFileReader(const juce::File& file, const Layout& l)
    : input(file), layout(l),
      bytes(static_cast<size_t>(framesPerRead * l.numChannels * l.bytesPerSample))
{
}

bool PcmFileReader::read(float* const* channels, juce::int64 position, int numFrames)
{
    if (position < 0 || numFrames < 0 || position + numFrames > layout.numFrames)
        return false;
    const int frameBytes = layout.numChannels * layout.bytesPerSample;
    for (int done = 0; done < numFrames;)
    {
        // 70000 frames take three passes: 32768, 32768 and 4464.
        const int count = std::min(framesPerRead, numFrames - done);
        const auto wanted = count * frameBytes;
        // A short read fails the whole call, though earlier passes have already written to the
        // channels.
        if (!input.setPosition(layout.dataStart + (position + done) * frameBytes) ||
            input.read(bytes.data(), wanted) != wanted)
            return false;
        for (int c = 0; c < layout.numChannels; ++c)
        {
            if (channels[c] == nullptr)
                continue;
            // Channel 1 of a 24-bit stereo file starts at byte 3 and advances 6 bytes per frame.
            const auto* first = bytes.data() + c * layout.bytesPerSample;
            if (layout.bytesPerSample == 2)
                decode<2>(first, frameBytes, channels[c] + done, count);
            else
                decode<3>(first, frameBytes, channels[c] + done, count);
        }
        done += count;
    }
    return true;
}

} // namespace arahost
