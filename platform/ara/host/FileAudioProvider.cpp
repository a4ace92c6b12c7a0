#include "platform/ara/host/FileAudioProvider.h"

#include <array>

namespace arahost
{

std::unique_ptr<FileAudioProvider> FileAudioProvider::open(const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(file));
    if (reader == nullptr)
        return nullptr;
    return std::unique_ptr<FileAudioProvider>(new FileAudioProvider(std::move(reader)));
}

FileAudioProvider::FileAudioProvider(std::unique_ptr<juce::AudioFormatReader> r)
    : reader(std::move(r))
{
}

int FileAudioProvider::getNumChannels() const
{
    return static_cast<int>(reader->numChannels);
}

double FileAudioProvider::getSampleRate() const
{
    return reader->sampleRate;
}

juce::int64 FileAudioProvider::getNumSamples() const
{
    return reader->lengthInSamples;
}

bool FileAudioProvider::read(float* const* channels, juce::int64 position, int numSamples)
{
    if (position < 0 || numSamples < 0 || position + numSamples > getNumSamples())
        return false;
    // The reader fills every channel it is given; skipped channels go to a scratch buffer.
    const auto count = getNumChannels();
    juce::AudioBuffer<float> scratch;
    std::vector<float*> destinations(static_cast<size_t>(count));
    for (int c = 0; c < count; ++c)
        destinations[static_cast<size_t>(c)] = channels[c];
    for (int c = 0; c < count; ++c)
        if (destinations[static_cast<size_t>(c)] == nullptr)
        {
            scratch.setSize(1, numSamples, false, false, true);
            destinations[static_cast<size_t>(c)] = scratch.getWritePointer(0);
        }
    const juce::ScopedLock lock(readLock);
    return reader->read(destinations.data(), count, position, numSamples);
}

} // namespace arahost
