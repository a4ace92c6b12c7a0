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

// Stores an integer sample little-endian; true when it had to be clipped.
bool putInteger(char* destination, float value, int bytes)
{
    const double scale = bytes == 2 ? 32768.0 : 8388608.0;
    double v = std::nearbyint(static_cast<double>(value) * scale);
    if (std::isnan(v))
        v = 0.0;
    const bool clipped = v > scale - 1.0 || v < -scale;
    const auto i = static_cast<juce::int32>(juce::jlimit(-scale, scale - 1.0, v));
    for (int b = 0; b < bytes; ++b)
        destination[b] = static_cast<char>((i >> (8 * b)) & 0xff);
    return clipped;
}

void putFloat(char* destination, float value)
{
    juce::uint32 bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    for (int b = 0; b < 4; ++b)
        destination[b] = static_cast<char>((bits >> (8 * b)) & 0xff);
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
    char* p = scratch.data();
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < numChannels; ++c, p += sampleBytes)
        {
            const float v = channels[c][i];
            if (format == SampleFormat::float32)
                putFloat(p, v);
            else if (putInteger(p, v, sampleBytes))
                ++clippedSamples;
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
