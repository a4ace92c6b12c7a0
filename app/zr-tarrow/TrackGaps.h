#pragma once

#include "CommandLine.h"
#include "GapClosing.h"
#include "Track.h"

#include <vector>

namespace zrtarrow
{

// The clip's kept parts on the track: all of it when it plays untrimmed.
std::vector<KeptPart> keptParts(const Track& track, const Clip& clip, const Options& options);

} // namespace zrtarrow
