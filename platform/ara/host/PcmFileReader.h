#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace arahost
{

// The samples of a 16- or 24-bit little-endian PCM WAV read straight from the file in large
// blocks, decoded to exactly the floats the framework's reader gives: that reader goes through
// the file a few kilobytes at a time, which costs more than the decoding. One thread at a time.
class PcmFileReader
{
public:
    struct Layout
    {
        juce::int64 dataStart = 0; // file offset of the first sample
        int numChannels = 0;
        int bytesPerSample = 0; // 2 or 3
        juce::int64 numFrames = 0;
    };

    // Null when the file cannot be opened or the layout is not one this reader decodes.
    static std::unique_ptr<PcmFileReader> open(const juce::File& file, const Layout& layout);

    // Fills numFrames frames from position into one buffer per channel; a null buffer skips
    // its channel. False when the file did not deliver them.
    bool read(float* const* channels, juce::int64 position, int numFrames);

private:
    PcmFileReader(const juce::File& file, const Layout& layout);

    juce::FileInputStream input;
    const Layout layout;
    std::vector<unsigned char> bytes;
};

} // namespace arahost
