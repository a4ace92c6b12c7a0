#pragma once

#include "platform/ara/host/AudioProvider.h"
#include "platform/ara/host/FlacFileReader.h"
#include "platform/ara/host/OpenFileLimit.h"
#include "platform/ara/host/PcmFileReader.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace arahost
{

// Audio read from a file: WAV (also RF64 and Wave64; integer, floating-point, A-law and mu-law
// samples) and FLAC by readers of our own, which tell what they cannot read; AIFF, Ogg Vorbis
// and MP3 by the framework's. Reads are serialised. The file is open only while it is read, and
// only the files read most recently stay open between reads (OpenFileLimit).
class FileAudioProvider : public AudioProvider, private OpenFileLimit::Holder
{
public:
    // Null when the file cannot be opened as audio; then refusal says why, when known. A file
    // whose header claims more samples than the file holds plays the samples it holds, and
    // says so in getWarning().
    static std::unique_ptr<FileAudioProvider> open(const juce::File& file, juce::String& refusal);
    static std::unique_ptr<FileAudioProvider> open(const juce::File& file);
    ~FileAudioProvider() override;

    // Empty, or what the user should know about the file from its header.
    juce::String getWarning() const { return warning; }
    // What reading found wrong since the last call (damage, an early end), one message each;
    // the samples it cost read as silence.
    juce::StringArray takeProblems();

    // Why the last read that failed did, as the system said it (such as "too many open
    // files"), or empty.
    juce::String getReadFailure() const;

    // How the file stores its samples: bits per sample (0 for a lossy format), and whether as
    // floating point.
    int getBitsPerSample() const { return bitsPerSample; }
    bool hasFloatingPointSamples() const { return floatingPoint; }

    int getNumChannels() const override { return numChannels; }
    double getSampleRate() const override { return sampleRate; }
    juce::int64 getNumSamples() const override { return numSamples; }
    bool read(float* const* channels, juce::int64 position, int numSamples) override;

private:
    explicit FileAudioProvider(const juce::File& file);
    bool tryClose() override;
    bool readWithFramework(float* const* channels, juce::int64 position, int count);

    const juce::File file;
    juce::CriticalSection readLock; // guards the readers
    juce::String warning;
    int numChannels = 0;
    double sampleRate = 0.0;
    juce::int64 numSamples = 0;
    int bitsPerSample = 0;
    bool floatingPoint = false;
    // One of these reads the file.
    std::unique_ptr<PcmFileReader> pcm;
    std::unique_ptr<FlacFileReader> flac;
    std::unique_ptr<juce::AudioFormatReader> reader; // opened again when closed
    bool framework = false;
    juce::String readFailure;
};

} // namespace arahost
