#pragma once

#include "engine/Controls.h"

// What the fuzz targets that restore controls ask of them: every number control within the range
// its knob offers, and segment finding on them (over a fixed clip of speech-like bursts) gives
// sorted segments inside the clip, none ending before it starts. Traps otherwise.
namespace vornfuzz
{

void checkControlsAndSegments(const vorn::Controls& controls);

} // namespace vornfuzz
