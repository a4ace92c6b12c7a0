#include "processor/WavWriter.h"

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

// Rounds half to even, as nearbyint does in the default mode, for |value| < 2^31: adding
// 1.5 * 2^52 leaves the rounded integer in the low bits of the double.
juce::int32 roundToInteger(double value)
{
    const double shifted = value + 6755399441055744.0;
    juce::int64 bits = 0;
    std::memcpy(&bits, &shifted, sizeof(bits));
    return static_cast<juce::int32>(bits);
}

// Stores one channel's samples as little-endian integers of `bytes` bytes, every stride bytes;
// returns how many had to be clipped. Not a number stores 0.
template <int bytes>
long long putIntegers(char* destination, int stride, const float* values, int count)
{
    constexpr double scale = bytes == 2 ? 32768.0 : 8388608.0;
    long long clipped = 0;
    for (int i = 0; i < count; ++i, destination += stride)
    {
        const double v = static_cast<double>(values[i]) * scale;
        // Exactly the values that would round beyond the range.
        const bool over = v >= scale - 0.5;
        const bool under = v < -scale - 0.5;
        clipped += over || under;
        const double limited = over ? scale - 1.0 : under ? -scale : v == v ? v : 0.0;
        const auto integer = roundToInteger(limited);
        for (int b = 0; b < bytes; ++b)
            destination[b] = static_cast<char>((integer >> (8 * b)) & 0xff);
    }
    return clipped;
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

int WavWriter::headerBytes() const
{
    // RIFF and WAVE, fmt (16, 18 or 40 bytes of body), fact for floats, data's own header.
    const bool extensible = numChannels > 2;
    const int fmtBody = extensible ? 40 : format == SampleFormat::float32 ? 18 : 16;
    const int fact = format == SampleFormat::float32 ? 12 : 0;
    return 12 + 8 + fmtBody + fact + 8;
}

long long WavWriter::getFileSize() const
{
    return headerBytes() + dataBytes() + (dataBytes() & 1);
}

bool WavWriter::writeHeader()
{
    if (numChannels < 1 || numChannels > 0xffff || !(sampleRate > 0.0) || numFrames < 0 ||
        getFileSize() - 8 > std::numeric_limits<juce::uint32>::max())
        return false;

    const bool isFloat = format == SampleFormat::float32;
    const bool extensible = numChannels > 2;
    const auto bits = bytesPerSample() * 8;
    const auto blockAlign = numChannels * bytesPerSample();
    const auto rate = static_cast<int>(std::lround(sampleRate));

    juce::MemoryOutputStream h;
    h.write("RIFF", 4);
    h.writeInt(static_cast<int>(getFileSize() - 8));
    h.write("WAVE", 4);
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
    h.writeInt(static_cast<int>(dataBytes()));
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
    scratch.resize(static_cast<size_t>(count) * static_cast<size_t>(numChannels * sampleBytes));
    const int stride = numChannels * sampleBytes;
    for (int c = 0; c < numChannels; ++c)
    {
        char* destination = scratch.data() + c * sampleBytes;
        if (format == SampleFormat::float32)
            putFloats(destination, stride, channels[c], count);
        else if (format == SampleFormat::int16)
            clippedSamples += putIntegers<2>(destination, stride, channels[c], count);
        else
            clippedSamples += putIntegers<3>(destination, stride, channels[c], count);
    }
    framesWritten += count;
    if (!out.write(scratch.data(), scratch.size()))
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
