/*
 * Gives the spans of a clip that stay, in track positions at the clip's own rate, taking them from
 * the plug-in's segments and controls unless trimming is off or bypassed.
 */
#include "TrackGaps.h"

namespace zrtarrow
{

std::vector<KeptPart> keptParts(const Track& track, const Clip& clip, const Options& options)
{
    if (options.noTrim || options.bypass)
        return {{clip.start, clip.start + clip.numSamples}};
    auto& modification = track.plugInModification(clip);
    const auto segments = modification.copySegments();
    // Without segments nothing counts as kept.
    if (segments == nullptr)
        return {};
    return trimmedParts(*segments, clip.start, clip.numSamples, modification.getControls(),
                        clip.sampleRate);
}

} // namespace zrtarrow
