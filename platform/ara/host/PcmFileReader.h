#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace arahost
{

// How a WAV file stores each sample.
enum class SampleEncoding
{
    unsigned8, // integers offset by half their range
    int16,
    int24,
    int32,
    float32,
    float64,
    muLaw, // G.711, 8 bits
    aLaw   // G.711, 8 bits
};

// The bytes one sample of the encoding takes.
int bytesOf(SampleEncoding encoding);

// The samples of a little-endian WAV (or RF64, W64) read straight from the file in large
// blocks, integers decoded to exactly the floats the framework's reader gives: that reader goes
// through the file a few kilobytes at a time, which costs more than the decoding. One thread at
// a time. The file is opened on the first read after close().
class PcmFileReader
{
public:
    struct Layout
    {
        juce::int64 dataStart = 0; // file offset of the first sample
        int numChannels = 0;
        SampleEncoding encoding = SampleEncoding::int16;
        juce::int64 numFrames = 0;
    };

    // Null when the file cannot be opened or the layout is not one this reader decodes.
    static std::unique_ptr<PcmFileReader> open(const juce::File& file, const Layout& layout);

    // Fills numFrames frames from position into one buffer per channel; a null buffer skips
    // its channel. False when the file did not deliver them.
    bool read(float* const* channels, juce::int64 position, int numFrames);

    // Lets go of the open file until the next read.
    void close() { input.reset(); }
    bool isOpen() const { return input != nullptr; }

private:
    PcmFileReader(const juce::File& file, const Layout& layout);

    const juce::File file;
    std::unique_ptr<juce::FileInputStream> input;
    const Layout layout;
    std::vector<unsigned char> bytes;
};

} // namespace arahost
