/*
 * Serves sample reads on other threads while the message thread follows changes to the source. The
 * lock joins the two sides: a read takes it shared and without waiting, and the callbacks take it
 * exclusively before they drop or create the host reader. Losing sample access is temporary, since
 * a new host reader is made when access returns. Invalidation is final, because it also lets go of
 * the source.
 */
#include "platform/ara/plugin/JuceAraAudioSourceReader.h"

#include <array>

namespace juce
{

namespace
{
// The host reads every channel of the source at once; pointers for them live on the stack.
constexpr int maximumChannels = 64;
} // namespace

ARAAudioSourceReader::ARAAudioSourceReader(ARAAudioSource* audioSource)
    : AudioFormatReader(nullptr, "ARAAudioSourceReader"), audioSourceBeingRead(audioSource)
{
    jassert(audioSource != nullptr);
    // The base class passes samples as int pointers; with this flag set they really hold floats,
    // hence the casts in readSamples().
    bitsPerSample = 32;
    usesFloatingPointData = true;
    // The format is copied once; a later change invalidates the reader instead of updating these
    // fields.
    sampleRate = audioSource->getSampleRate();
    numChannels = static_cast<unsigned int>(audioSource->getChannelCount());
    lengthInSamples = audioSource->getSampleCount();
    audioSource->addListener(this);
    if (audioSource->isSampleAccessEnabled())
        hostReader = std::make_unique<ARA::PlugIn::HostAudioReader>(audioSource);
}

ARAAudioSourceReader::~ARAAudioSourceReader()
{
    invalidate();
}

void ARAAudioSourceReader::invalidate()
{
    // The write lock waits for reads in flight, so none of them loses its host reader halfway.
    const ScopedWriteLock scope(lock);
    // Makes repeated calls harmless, such as the destructor running after the source has gone.
    if (audioSourceBeingRead == nullptr)
        return;
    audioSourceBeingRead->removeListener(this);
    audioSourceBeingRead = nullptr;
    hostReader.reset();
}

void ARAAudioSourceReader::willUpdateAudioSourceProperties(
    ARAAudioSource* audioSource, ARAAudioSource::PropertiesPtr newProperties)
{
    // The source still has its old values at this point, so the comparison finds a change of
    // format. A new name alone keeps the reader valid.
    if (audioSource->getSampleCount() != newProperties->sampleCount ||
        audioSource->getSampleRate() != newProperties->sampleRate ||
        audioSource->getChannelCount() != newProperties->channelCount)
        invalidate();
}

void ARAAudioSourceReader::doUpdateAudioSourceContent(ARAAudioSource*,
                                                      ARAContentUpdateScopes scopeFlags)
{
    if (scopeFlags.affectSamples())
        invalidate();
}

void ARAAudioSourceReader::willEnableAudioSourceSamplesAccess(ARAAudioSource*, bool enable)
{
    // The host pulls access away: wait for reads in flight, then let new ones fail.
    if (!enable)
    {
        const ScopedWriteLock scope(lock);
        hostReader.reset();
    }
}

void ARAAudioSourceReader::didEnableAudioSourceSamplesAccess(ARAAudioSource*, bool enable)
{
    const ScopedWriteLock scope(lock);
    // An invalidated reader has no source any more and stays without a host reader.
    if (enable && audioSourceBeingRead != nullptr)
        hostReader = std::make_unique<ARA::PlugIn::HostAudioReader>(audioSourceBeingRead);
}

void ARAAudioSourceReader::willDestroyAudioSource(ARAAudioSource*)
{
    invalidate();
}

bool ARAAudioSourceReader::readSamples(int* const* destSamples, int numDestChannels,
                                       int startOffsetInDestBuffer, int64 startSampleInFile,
                                       int numSamples)
{
    const auto channels = static_cast<int>(numChannels);
    const auto clearRange = [&](int from, int count)
    {
        for (int c = 0; c < numDestChannels; ++c)
            if (destSamples[c] != nullptr && count > 0)
                zeromem(destSamples[c] + startOffsetInDestBuffer + from,
                        sizeof(float) * static_cast<size_t>(count));
    };

    const ScopedTryReadLock scope(lock);
    // If the message thread holds the lock, the read fails at once with silence instead of
    // blocking its thread.
    if (!scope.isLocked() || hostReader == nullptr || channels > maximumChannels)
    {
        clearRange(0, numSamples);
        return false;
    }

    // Only the part inside the source goes to the host; the rest is silence.
    const auto first = jlimit<int64>(0, numSamples, -startSampleInFile);
    // With 1000 samples in the source, reading 64 from 990 gives first 0 and last 10; reading 64
    // from -10 gives first 10 and last 64.
    const auto last = jlimit<int64>(first, numSamples, lengthInSamples - startSampleInFile);
    clearRange(0, static_cast<int>(first));
    clearRange(static_cast<int>(last), numSamples - static_cast<int>(last));
    // Nothing overlaps the source: the buffers are already silent, and that counts as success.
    if (last == first)
        return true;

    // Entries stay null for source channels the caller gave no buffer for.
    std::array<void*, maximumChannels> buffers{};
    for (int c = 0; c < jmin(channels, numDestChannels); ++c)
        if (destSamples[c] != nullptr)
            buffers[static_cast<size_t>(c)] =
                reinterpret_cast<float*>(destSamples[c]) + startOffsetInDestBuffer + first;

    if (hostReader->readAudioSamples(startSampleInFile + first, last - first, buffers.data()))
        return true;
    // The host may have failed partway, so its part is silenced too.
    clearRange(static_cast<int>(first), static_cast<int>(last - first));
    return false;
}

} // namespace juce
