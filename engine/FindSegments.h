#pragma once

#include "engine/Controls.h"
#include "engine/Envelope.h"
#include "engine/Segment.h"

#include <vector>

namespace vorn
{

// The kept segments of a clip, sorted by start, in source samples. Reads the threshold,
// pre-roll, tail, minimum gap and mode of the settings. Any settings and envelope are safe:
// positions never overflow, and a segment never ends before it starts nor past numSamples.
// Pure; any thread; linear in the number of steps.
std::vector<Segment> findSegments(const Envelope& envelope, const Settings& settings);

} // namespace vorn
