/*
 * Hands out shared copies of what was read from a recording and drops it all when the samples
 * change. The envelope and roomToneMissing go through dataLock, the cache and room tone through
 * holders of their own. The controller calls forgetSamples with its source lock held.
 */
#include "ara/VornAudioSource.h"

#include "ara/VornAudioModification.h"

VornAudioSource::VornAudioSource(juce::ARADocument* owner, ARA::ARAAudioSourceHostRef ref)
    : juce::ARAAudioSource(owner, ref)
{
}

VornAudioSource::~VornAudioSource() = default;

std::shared_ptr<const vorn::Envelope> VornAudioSource::copyEnvelope()
{
    const juce::SpinLock::ScopedLockType lock(dataLock);
    return envelope;
}

std::shared_ptr<vornara::AudioCache> VornAudioSource::copyCache()
{
    return cache.copy();
}

std::shared_ptr<const vorn::RoomTone> VornAudioSource::copyRoomTone()
{
    return roomTone.copy();
}

void VornAudioSource::forgetSamples()
{
    ++contentVersion;
    analysed = false;
    cache.replace(nullptr);
    roomTone.replace(nullptr);
    // Outlives the locked block, so that an envelope nobody else holds is freed after the spin
    // lock is released.
    std::shared_ptr<const vorn::Envelope> old;
    {
        const juce::SpinLock::ScopedLockType lock(dataLock);
        old = std::exchange(envelope, nullptr);
        roomToneMissing = vorn::NoRoomTone::empty;
    }
    // Raised once the envelope is gone: whoever sees the new version can no longer take the old
    // envelope.
    ++envelopeVersion;
    for (auto* modification : getAudioModifications<VornAudioModification>())
        modification->replaceSegments(nullptr);
}

vorn::NoRoomTone VornAudioSource::copyRoomToneMissing()
{
    const juce::SpinLock::ScopedLockType lock(dataLock);
    return roomToneMissing;
}
