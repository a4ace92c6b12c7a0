#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace arahost
{

// The samples of a FLAC file, decoded with the system's libFLAC, which tells every error it
// meets: each one, a stretch of missing frames and an end before the length the header states
// is noted with its position, and the samples it cost read as silence. One thread at a time.
// The file is opened on the first read after close().
class FlacFileReader
{
public:
    // Null, with the reason in error, when the file is not FLAC or its header cannot be read.
    static std::unique_ptr<FlacFileReader> open(const juce::File& file, juce::String& error);
    ~FlacFileReader();

    int getNumChannels() const { return numChannels; }
    int getBitsPerSample() const { return bitsPerSample; }
    double getSampleRate() const { return sampleRate; }
    juce::int64 getNumSamples() const { return numSamples; }

    // Fills numFrames frames from position into one buffer per channel; a null buffer skips
    // its channel. False only when the file cannot be opened again.
    bool read(float* const* channels, juce::int64 position, int numFrames);

    // What went wrong since the last call, one message each, with positions in seconds.
    juce::StringArray takeProblems();

    void close();
    bool isOpen() const { return decoder != nullptr; }

    // The decoder's callbacks: one decoded frame, and one error.
    void frameDecoded(juce::int64 start, int length, int channels, const juce::int32* const* data);
    void decoderError(const char* what);

private:
    explicit FlacFileReader(const juce::File& file);
    bool start();
    bool seek(juce::int64 position);
    void decodeNext();
    void dropWindow(juce::int64 newStart);
    juce::int64 windowEnd() const;
    // Samples before the position are not read again (a read behind them seeks).
    void forgetBefore(juce::int64 position);
    void note(const juce::String& problem);
    juce::String at(juce::int64 position) const;

    const juce::File file;
    void* decoder = nullptr; // FLAC__StreamDecoder
    int numChannels = 0, bitsPerSample = 0;
    double sampleRate = 0.0;
    juce::int64 numSamples = 0;

    // Decoded samples not read yet, from windowStart on; missing frames in it are silence.
    std::vector<std::vector<float>> window;
    juce::int64 windowStart = 0;
    bool ended = false;  // no frame follows the last one
    bool canSeek = true; // false once a seek failed: decoded from the start instead
    bool endNoted = false;
    juce::StringArray problems;  // not taken yet
    std::set<std::string> noted; // every one so far
    int problemsNoted = 0;
};

} // namespace arahost
