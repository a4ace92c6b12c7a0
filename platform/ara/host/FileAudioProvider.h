#pragma once

#include "platform/ara/host/AudioProvider.h"
#include "platform/ara/host/PcmFileReader.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace arahost
{

// Audio read from a file in any format the framework's basic formats read (WAV, AIFF, FLAC,
// Ogg Vorbis, ...). Reads are serialised: the file's reader serves one thread at a time.
class FileAudioProvider : public AudioProvider
{
public:
    // Null when the file cannot be opened as audio. A WAV or AIFF file whose header claims more
    // samples than the file holds plays the samples it holds, and says so in getWarning().
    static std::unique_ptr<FileAudioProvider> open(const juce::File& file);

    // Empty, or what the user should know about the file.
    juce::String getWarning() const { return warning; }

    // How the file stores its samples: bits per sample, and whether as floating point.
    int getBitsPerSample() const { return static_cast<int>(reader->bitsPerSample); }
    bool hasFloatingPointSamples() const { return reader->usesFloatingPointData; }

    int getNumChannels() const override;
    double getSampleRate() const override;
    juce::int64 getNumSamples() const override;
    bool read(float* const* channels, juce::int64 position, int numSamples) override;

private:
    explicit FileAudioProvider(std::unique_ptr<juce::AudioFormatReader> reader);

    juce::CriticalSection readLock; // guards reader and direct
    juce::String warning;
    std::unique_ptr<juce::AudioFormatReader> reader;
    // 16- and 24-bit PCM WAV is read without the framework's reader, which is slower.
    std::unique_ptr<PcmFileReader> direct;
};

} // namespace arahost
