#pragma once

#include "Track.h"

namespace zrtarrow
{

// "name: 4 segments, kept 12.30 s of 60.00 s", one line per clip on standard output.
void printSummary(const Track& track, const Options& options);

} // namespace zrtarrow
