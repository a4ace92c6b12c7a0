#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace vorn
{

enum class SampleFormat
{
    int16,
    int24,
    float32
};

// Writes a WAV file whose length is known before the first sample; one of more than 4 GiB as
// RF64 (EBU Tech 3306), as other tools do. The header goes first and is
// never revisited, so the file may go to a pipe or a device, and every write is checked.
// Integers scale by the same power of two both ways as the framework's readers do, so a 16- or
// 24-bit recording read as floats comes back bit for bit.
class WavWriter
{
public:
    WavWriter(juce::OutputStream& out, double sampleRate, int numChannels, SampleFormat format,
              long long numFrames);

    // False when the header cannot be written.
    bool writeHeader();
    // Appends numFrames frames, one buffer per channel. False once any write has failed or
    // more frames than promised arrive.
    bool write(const float* const* channels, int numFrames);
    // True when every promised frame went out and no write failed. The caller still flushes its
    // stream and checks it.
    bool finish();

    // Samples beyond full scale, clipped in an integer format.
    long long getClippedSamples() const { return clippedSamples; }
    // Every byte the complete file holds.
    long long getFileSize() const;

private:
    juce::OutputStream& out;
    const double sampleRate;
    const int numChannels;
    const SampleFormat format;
    const long long numFrames;
    long long framesWritten = 0;
    long long clippedSamples = 0;
    bool failed = false;
    std::vector<char> scratch;
    std::vector<juce::int32> integers;

    static constexpr int ds64Bytes = 36; // the chunk's header and its 28 bytes

    int bytesPerSample() const;
    long long dataBytes() const;
    int plainHeaderBytes() const;
    bool isRf64() const;
    int headerBytes() const;
};

} // namespace vorn
