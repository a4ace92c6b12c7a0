#include "processor/WavWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace vorn
{

namespace
{

constexpr int formatPcm = 1;
constexpr int formatFloat = 3;
constexpr int formatExtensible = 0xfffe;

// The usual speaker positions for each channel count, as the framework lays them out (3 is
// left, right, centre; 6 is 5.1; 8 is 7.1 with side surrounds); none beyond.
juce::uint32 speakerMask(int channels)
{
    static const juce::uint32 masks[] = {0, 0, 0, 0x7, 0x33, 0x37, 0x3f, 0x637, 0x63f};
    return channels < 9 ? masks[channels] : 0;
}

constexpr int framesPerPiece = 4096;

// One channel's samples as integers of `bytes` bytes, rounded half to even as nearbyint does;
// returns how many had to be clipped. Not a number is 0. Branch-free, so that it vectorises.
template <int bytes> int toIntegers(const float* values, int count, juce::int32* integers)
{
    constexpr float scale = bytes == 2 ? 32768.0f : 8388608.0f;
    // Added and taken away again, 2^23 leaves a float of magnitude below 2^23 rounded to an
    // integer, half to even.
    constexpr float rounder = 8388608.0f;
    int clipped = 0;
    for (int i = 0; i < count; ++i)
    {
        float v = values[i] * scale; // exact: a power of two
        // Exactly the values that would round beyond the range.
        clipped += (v >= scale - 0.5f) | (v < -scale - 0.5f);
        v = v == v ? v : 0.0f;
        v = std::min(std::max(v, -scale), scale - 1.0f);
        const float r = std::copysign(rounder, v);
        integers[i] = static_cast<juce::int32>((v + r) - r);
    }
    return clipped;
}

// The integers of every channel, interleaved, `bytes` little-endian bytes each. Every store
// writes four bytes, of which the next store overwrites the excess: destination has room for
// three more bytes at the end.
template <int bytes>
void interleave(const juce::int32* integers, int channels, int count, char* destination)
{
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < channels; ++c, destination += bytes)
        {
            const auto v = juce::ByteOrder::swapIfBigEndian(
                static_cast<juce::uint32>(integers[c * framesPerPiece + i]));
            std::memcpy(destination, &v, sizeof(v));
        }
}

void putFloats(char* destination, int stride, const float* values, int count)
{
    for (int i = 0; i < count; ++i, destination += stride)
    {
        juce::uint32 bits = 0;
        std::memcpy(&bits, values + i, sizeof(bits));
        bits = juce::ByteOrder::swapIfBigEndian(bits);
        std::memcpy(destination, &bits, sizeof(bits));
    }
}

} // namespace

WavWriter::WavWriter(juce::OutputStream& stream, double rate, int channels, SampleFormat f,
                     long long frames)
    : out(stream), sampleRate(rate), numChannels(channels), format(f), numFrames(frames)
{
}

int WavWriter::bytesPerSample() const
{
    return format == SampleFormat::int16 ? 2 : format == SampleFormat::int24 ? 3 : 4;
}

long long WavWriter::dataBytes() const
{
    return numFrames * numChannels * bytesPerSample();
}

int WavWriter::plainHeaderBytes() const
{
    // RIFF and WAVE, fmt (16, 18 or 40 bytes of body), fact for floats, data's own header.
    const bool extensible = numChannels > 2;
    const int fmtBody = extensible ? 40 : format == SampleFormat::float32 ? 18 : 16;
    const int fact = format == SampleFormat::float32 ? 12 : 0;
    return 12 + 8 + fmtBody + fact + 8;
}

bool WavWriter::isRf64() const
{
    const auto riffSize = plainHeaderBytes() + dataBytes() + (dataBytes() & 1) - 8;
    return riffSize > std::numeric_limits<juce::uint32>::max();
}

int WavWriter::headerBytes() const
{
    return plainHeaderBytes() + (isRf64() ? ds64Bytes : 0);
}

long long WavWriter::getFileSize() const
{
    return headerBytes() + dataBytes() + (dataBytes() & 1);
}

bool WavWriter::writeHeader()
{
    if (numChannels < 1 || numChannels > 0xffff || !(sampleRate > 0.0) || numFrames < 0)
        return false;

    const bool isFloat = format == SampleFormat::float32;
    const bool extensible = numChannels > 2;
    const auto bits = bytesPerSample() * 8;
    const auto blockAlign = numChannels * bytesPerSample();
    const auto rate = static_cast<int>(std::lround(sampleRate));

    // Beyond 4 GiB the sizes go in a ds64 chunk, and the 32-bit fields say to look there.
    const bool rf64 = isRf64();
    constexpr int seeDs64 = -1;
    juce::MemoryOutputStream h;
    h.write(rf64 ? "RF64" : "RIFF", 4);
    h.writeInt(rf64 ? seeDs64 : static_cast<int>(getFileSize() - 8));
    h.write("WAVE", 4);
    if (rf64)
    {
        h.write("ds64", 4);
        h.writeInt(ds64Bytes - 8);
        h.writeInt64(getFileSize() - 8);
        h.writeInt64(dataBytes());
        h.writeInt64(numFrames);
        h.writeInt(0); // no table of other chunks' sizes
    }
    h.write("fmt ", 4);
    h.writeInt(extensible ? 40 : isFloat ? 18 : 16);
    h.writeShort(static_cast<short>(extensible ? formatExtensible
                                    : isFloat  ? formatFloat
                                               : formatPcm));
    h.writeShort(static_cast<short>(numChannels));
    h.writeInt(rate);
    h.writeInt(rate * blockAlign);
    h.writeShort(static_cast<short>(blockAlign));
    h.writeShort(static_cast<short>(bits));
    if (extensible)
    {
        static const unsigned char guidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                   0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71};
        h.writeShort(22);
        h.writeShort(static_cast<short>(bits));
        h.writeInt(static_cast<int>(speakerMask(numChannels)));
        h.writeShort(static_cast<short>(isFloat ? formatFloat : formatPcm));
        h.write(guidTail, sizeof(guidTail));
    }
    else if (isFloat)
    {
        h.writeShort(0);
    }
    if (isFloat)
    {
        h.write("fact", 4);
        h.writeInt(4);
        h.writeInt(static_cast<int>(juce::jmin<long long>(numFrames, 0xffffffffLL)));
    }
    h.write("data", 4);
    h.writeInt(rf64 ? seeDs64 : static_cast<int>(dataBytes()));
    jassert(static_cast<int>(h.getDataSize()) == headerBytes());
    if (!out.write(h.getData(), h.getDataSize()))
        failed = true;
    return !failed;
}

bool WavWriter::write(const float* const* channels, int count)
{
    if (failed || count < 0 || framesWritten + count > numFrames)
    {
        failed = true;
        return false;
    }
    const auto sampleBytes = bytesPerSample();
    const auto stride = static_cast<size_t>(numChannels * sampleBytes);
    scratch.resize(static_cast<size_t>(count) * stride + 3);
    if (format != SampleFormat::float32)
        integers.resize(static_cast<size_t>(numChannels * framesPerPiece));
    for (int done = 0; done < count; done += framesPerPiece)
    {
        const int n = std::min(framesPerPiece, count - done);
        char* destination = scratch.data() + static_cast<size_t>(done) * stride;
        if (format == SampleFormat::float32)
        {
            for (int c = 0; c < numChannels; ++c)
                putFloats(destination + c * sampleBytes, static_cast<int>(stride),
                          channels[c] + done, n);
            continue;
        }
        for (int c = 0; c < numChannels; ++c)
            clippedSamples +=
                sampleBytes == 2
                    ? toIntegers<2>(channels[c] + done, n, integers.data() + c * framesPerPiece)
                    : toIntegers<3>(channels[c] + done, n, integers.data() + c * framesPerPiece);
        if (sampleBytes == 2)
            interleave<2>(integers.data(), numChannels, n, destination);
        else
            interleave<3>(integers.data(), numChannels, n, destination);
    }
    framesWritten += count;
    if (!out.write(scratch.data(), scratch.size() - 3))
        failed = true;
    return !failed;
}

bool WavWriter::finish()
{
    if (!failed && framesWritten == numFrames && (dataBytes() & 1) != 0)
        failed = !out.writeByte(0);
    return !failed && framesWritten == numFrames;
}

} // namespace vorn
