#include "ara/VornAudioSource.h"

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
    const juce::SpinLock::ScopedLockType lock(dataLock);
    return cache;
}

std::shared_ptr<const vorn::RoomTone> VornAudioSource::copyRoomTone()
{
    const juce::SpinLock::ScopedLockType lock(dataLock);
    return roomTone;
}

vorn::NoRoomTone VornAudioSource::copyRoomToneMissing()
{
    const juce::SpinLock::ScopedLockType lock(dataLock);
    return roomToneMissing;
}
