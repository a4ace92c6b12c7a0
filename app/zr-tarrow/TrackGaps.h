#pragma once

#include "CommandLine.h"
#include "Track.h"

#include "engine/Segment.h"

#include <vector>

namespace zrtarrow
{

// The clip's kept parts in track samples: all of it when it plays untrimmed.
std::vector<vorn::Segment> keptParts(const Track& track, const Clip& clip, const Options& options);
// The length of the fades the plug-in gives the clip, in samples.
long long fadeSamples(const Track& track, const Clip& clip);

} // namespace zrtarrow
