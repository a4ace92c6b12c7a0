#include "TrackGaps.h"

#include <algorithm>
#include <cmath>

namespace zrtarrow
{

std::vector<vorn::Segment> keptParts(const Track& track, const Clip& clip, const Options& options)
{
    if (options.noTrim || options.bypass)
        return {{clip.start, clip.start + clip.numSamples}};
    std::vector<vorn::Segment> parts;
    if (const auto segments = track.plugInModification(clip).copySegments())
        for (const auto& s : *segments)
        {
            const auto from = std::max<long long>(s.start, 0);
            const auto to = std::min<long long>(s.end, clip.numSamples);
            if (to > from)
                parts.push_back({clip.start + from, clip.start + to});
        }
    return parts;
}

long long fadeSamples(const Track& track, const Clip& clip)
{
    const auto fadeMs = track.plugInModification(clip).getControls().fadeMs;
    return std::llround(static_cast<double>(fadeMs) * 0.001 * clip.sampleRate);
}

} // namespace zrtarrow
