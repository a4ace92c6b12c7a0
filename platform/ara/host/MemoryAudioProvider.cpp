/*
 * Serves reads from an immutable buffer behind a shared pointer: a read takes a reference under a
 * spin lock and copies the samples outside it, while replaceContent swaps in a whole new buffer.
 */
#include "platform/ara/host/MemoryAudioProvider.h"

namespace arahost
{

// The counts are taken before the buffer is moved into content; the order of the members in the
// class ensures this.
MemoryAudioProvider::MemoryAudioProvider(juce::AudioBuffer<float> audio, double sampleRate)
    : numChannels(audio.getNumChannels()), numSamples(audio.getNumSamples()), rate(sampleRate),
      content(std::make_shared<const juce::AudioBuffer<float>>(std::move(audio)))
{
}

bool MemoryAudioProvider::read(float* const* channels, juce::int64 position, int count)
{
    if (position < 0 || count < 0 || position + count > numSamples)
        return false;
    // This reference keeps the old buffer alive if replaceContent swaps it out during the copy.
    std::shared_ptr<const juce::AudioBuffer<float>> audio;
    {
        const juce::SpinLock::ScopedLockType lock(contentLock);
        audio = content;
    }
    for (int c = 0; c < numChannels; ++c)
        if (channels[c] != nullptr)
            juce::FloatVectorOperations::copy(
                channels[c], audio->getReadPointer(c, static_cast<int>(position)), count);
    return true;
}

void MemoryAudioProvider::replaceContent(juce::AudioBuffer<float> audio)
{
    jassert(audio.getNumChannels() == numChannels && audio.getNumSamples() == numSamples);
    if (audio.getNumChannels() != numChannels || audio.getNumSamples() != numSamples)
        return;
    // Built before the lock is taken and declared ahead of it, so the old buffer is let go after
    // unlocking.
    auto replacement = std::make_shared<const juce::AudioBuffer<float>>(std::move(audio));
    const juce::SpinLock::ScopedLockType lock(contentLock);
    std::swap(content, replacement);
}

} // namespace arahost
