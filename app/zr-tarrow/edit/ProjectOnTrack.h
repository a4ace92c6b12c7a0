#pragma once

#include "EditTrack.h"
#include "ProjectFile.h"

namespace zrtarrow
{

// The project as the track stands, with the clips whose recordings could not be found kept as
// they were read and where they are, so that saving never drops them.
Project captureProject(EditTrack& track);

// Puts the project's clips on an empty track, with their settings, and the plug-in's state.
// Clips whose recordings cannot be opened stay on the track as missing ones, untouched. Returns
// what the user must hear of: recordings not found, settings that could not be read.
juce::StringArray loadProject(EditTrack& track, const Project& project);

} // namespace zrtarrow
