/*
 * Reads interleaved samples in blocks and spreads them over one float buffer per channel. open()
 * checks the layout and opens the file; read() seeks to each block, loads it into a byte buffer
 * and calls decode() for each wanted channel, which picks the loop for the encoding. The stream
 * and the byte buffer are kept between reads and change during one, hence one thread at a time.
 */
#include "platform/ara/host/PcmFileReader.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace arahost
{

namespace
{

// About a megabyte at a time, however wide the frames.
constexpr int bytesPerRead = 1 << 20;

// Room before the first sample, so that each integer sample can be loaded as the 32-bit word
// that ends with it: one load in place of one per byte.
constexpr int headroom = 3;

// The framework scales every integer format to 32 bits and then by 2^-31; that is exactly this.
// The word that ends with a sample holds it at the top, over bytes of the one before.
template <int bytes>
void decodeInteger(const unsigned char* frames, int stride, float* destination, int count)
{
    // For 16-bit samples this is 0xffff0000: it clears the two lower bytes, which belong to
    // whatever precedes the sample.
    constexpr auto sampleBits = ~juce::uint32{0} << (32 - 8 * bytes);
    for (int i = 0; i < count; ++i, frames += stride)
    {
        juce::uint32 word;
        // A 16-bit sample's word starts 2 bytes before it, a 24-bit one's 1 byte before, a 32-bit
        // one's at the sample itself. The 16-bit sample 0x4000 becomes 0x40000000, which scales to
        // 0.5.
        std::memcpy(&word, frames + bytes - 4, sizeof(word));
        word = juce::ByteOrder::swapIfBigEndian(word) & sampleBits;
        destination[i] =
            static_cast<float>(static_cast<juce::int32>(word)) * (1.0f / 2147483648.0f);
    }
}

void decodeUnsigned8(const unsigned char* frames, int stride, float* destination, int count)
{
    // Silence is 128: 0 gives -1, 128 gives 0 and 255 gives 0.9921875.
    for (int i = 0; i < count; ++i, frames += stride)
        destination[i] = static_cast<float>(static_cast<int>(*frames) - 128) * (1.0f / 128.0f);
}

template <typename Value>
void decodeFloat(const unsigned char* frames, int stride, float* destination, int count)
{
    for (int i = 0; i < count; ++i, frames += stride)
    {
        Value v;
        // Copied because the sample may lie at an address not aligned for its type.
        std::memcpy(&v, frames, sizeof(v));
        destination[i] = static_cast<float>(v);
    }
}

// G.711 to 16-bit linear, as every decoder of it gives them.
std::array<float, 256> companded(bool aLaw)
{
    std::array<float, 256> table{};
    for (int code = 0; code < 256; ++code)
    {
        int linear = 0;
        if (aLaw)
        {
            // The stored code has alternate bits flipped. Code 0xd5 becomes 0x80: segment 0, so 0
            // + 8, and the top bit makes it +8. Code 0xaa becomes 0xff: (240 + 264) << 6 = 32256.
            const int a = code ^ 0x55;
            const int segment = (a & 0x70) >> 4;
            linear = (a & 0x0f) << 4;
            linear = segment == 0 ? linear + 8 : (linear + 0x108) << (segment - 1);
            linear = (a & 0x80) != 0 ? linear : -linear;
        }
        else
        {
            // The stored bits are all inverted. Code 0xff becomes 0, so t is 0x84 and the result
            // 0. Code 0x00 becomes 0xff, so t is 252 << 7 = 32256 and the result 132 - 32256 =
            // -32124.
            const int u = ~code & 0xff;
            const int t = (((u & 0x0f) << 3) + 0x84) << ((u & 0x70) >> 4);
            linear = (u & 0x80) != 0 ? 0x84 - t : t - 0x84;
        }
        table[static_cast<size_t>(code)] = static_cast<float>(linear) / 32768.0f;
    }
    return table;
}

void decodeCompanded(const std::array<float, 256>& table, const unsigned char* frames, int stride,
                     float* destination, int count)
{
    for (int i = 0; i < count; ++i, frames += stride)
        destination[i] = table[*frames];
}

void decode(SampleEncoding encoding, const unsigned char* first, int stride, float* destination,
            int count)
{
    // Both tables are built at the first call, whatever the encoding, and are only read after
    // that.
    static const auto muLaw = companded(false);
    static const auto aLaw = companded(true);
    switch (encoding)
    {
    case SampleEncoding::unsigned8:
        return decodeUnsigned8(first, stride, destination, count);
    case SampleEncoding::int16:
        return decodeInteger<2>(first, stride, destination, count);
    case SampleEncoding::int24:
        return decodeInteger<3>(first, stride, destination, count);
    case SampleEncoding::int32:
        return decodeInteger<4>(first, stride, destination, count);
    case SampleEncoding::float32:
        return decodeFloat<float>(first, stride, destination, count);
    case SampleEncoding::float64:
        return decodeFloat<double>(first, stride, destination, count);
    case SampleEncoding::muLaw:
        return decodeCompanded(muLaw, first, stride, destination, count);
    case SampleEncoding::aLaw:
        return decodeCompanded(aLaw, first, stride, destination, count);
    }
}

} // namespace

int bytesOf(SampleEncoding encoding)
{
    switch (encoding)
    {
    case SampleEncoding::int16:
        return 2;
    case SampleEncoding::int24:
        return 3;
    case SampleEncoding::int32:
    case SampleEncoding::float32:
        return 4;
    case SampleEncoding::float64:
        return 8;
    case SampleEncoding::unsigned8:
    case SampleEncoding::muLaw:
    case SampleEncoding::aLaw:
        break;
    }
    return 1;
}

std::unique_ptr<PcmFileReader> PcmFileReader::open(const juce::File& file, const Layout& layout)
{
    // At least one channel is needed because read() divides by the frame size. A layout of no
    // frames is accepted.
    if (layout.numChannels < 1 || layout.dataStart < 0 || layout.numFrames < 0)
        return nullptr;
    std::unique_ptr<PcmFileReader> reader(new PcmFileReader(file, layout));
    reader->input = std::make_unique<juce::FileInputStream>(file);
    return reader->input->openedOk() ? std::move(reader) : nullptr;
}

PcmFileReader::PcmFileReader(const juce::File& f, const Layout& l) : file(f), layout(l) {}

bool PcmFileReader::read(float* const* channels, juce::int64 position, int numFrames)
{
    // Of 1000 frames, 10 from position 990 pass and 11 do not. A refused range leaves the buffers
    // untouched.
    if (position < 0 || numFrames < 0 || position + numFrames > layout.numFrames)
        return false;
    if (input == nullptr)
    {
        input = std::make_unique<juce::FileInputStream>(file);
        if (!input->openedOk())
        {
            // A stream that failed to open is dropped, so that isOpen() stays false and the next
            // read tries again.
            input.reset();
            return false;
        }
    }
    const int sampleBytes = bytesOf(layout.encoding);
    const int frameBytes = layout.numChannels * sampleBytes;
    // 24-bit stereo takes 6 bytes a frame, so a block holds 174762 frames. A frame wider than a
    // block is still read, one at a time.
    const int framesPerRead = std::max(1, bytesPerRead / frameBytes);
    bytes.resize(static_cast<size_t>(headroom + std::min(framesPerRead, numFrames) * frameBytes));
    auto* const first = bytes.data() + headroom;
    for (int done = 0; done < numFrames;)
    {
        const int count = std::min(framesPerRead, numFrames - done);
        const auto wanted = count * frameBytes;
        // A short block fails the read, though earlier blocks may already be in the channels.
        if (!input->setPosition(layout.dataStart + (position + done) * frameBytes) ||
            input->read(first, wanted) != wanted)
            return false;
        for (int c = 0; c < layout.numChannels; ++c)
            if (channels[c] != nullptr)
                decode(layout.encoding, first + c * sampleBytes, frameBytes, channels[c] + done,
                       count);
        done += count;
    }
    return true;
}

} // namespace arahost
