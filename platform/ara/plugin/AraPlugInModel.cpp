/*
 * Gives the graph objects constructors that only store the parent and host reference, plus two
 * computed getters: a source's length in seconds and a region's name, looked up through its
 * parents.
 */
#include "platform/ara/plugin/AraPlugInModel.h"

namespace ARA
{
namespace PlugIn
{

AudioSource::AudioSource(Document* doc, ARAAudioSourceHostRef ref) noexcept
    : document(doc), hostRef(ref)
{
}

ARATimeDuration AudioSource::getDuration() const noexcept
{
    // The guard avoids dividing by zero; 88200 samples at 44100 Hz give 2.0 seconds.
    return sampleRate > 0.0 ? static_cast<double>(sampleCount) / sampleRate : 0.0;
}

AudioModification::AudioModification(AudioSource* source, ARAAudioModificationHostRef ref,
                                     const AudioModification*) noexcept
    : audioSource(source), hostRef(ref)
{
}

PlaybackRegion::PlaybackRegion(AudioModification* modification,
                               ARAPlaybackRegionHostRef ref) noexcept
    : audioModification(modification), hostRef(ref)
{
}

const char* PlaybackRegion::getEffectiveName() const noexcept
{
    // Only null falls through, so an empty name with hasName set still wins.
    if (const auto* own = getName())
        return own;
    if (const auto* modificationName = audioModification->getName())
        return modificationName;
    return audioModification->getAudioSource()->getName();
}

} // namespace PlugIn
} // namespace ARA
