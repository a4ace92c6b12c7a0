#pragma once

#include "Track.h"

#include <cstdio>

namespace zrtarrow
{

// The settings used, then "name: 4 segments, kept 12.30 s of 60.00 s", one line per clip, on
// standard output unless that carries the audio.
void printSummary(const Track& track, const Options& options, std::FILE* destination);

} // namespace zrtarrow
