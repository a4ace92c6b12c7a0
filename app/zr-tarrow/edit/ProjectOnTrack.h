#pragma once

#include "EditTrack.h"
#include "ProjectFile.h"

namespace zrtarrow
{

// A clip of the project whose recording could not be opened, and its place among the clips.
struct MissingClip
{
    ProjectClip clip;
    size_t place = 0;
};

// The project as the track stands, with the clips whose recordings could not be found kept as
// they were read and where they were, so that saving never drops or moves them.
Project captureProject(EditTrack& track, const std::vector<MissingClip>& missing);

// Puts the project's clips on an empty track, with their settings, and the plug-in's state.
// Clips whose recordings cannot be opened go to `missing`, untouched. Returns what the user
// must hear of: recordings not found, settings that could not be read.
juce::StringArray loadProject(EditTrack& track, const Project& project,
                              std::vector<MissingClip>& missing);

} // namespace zrtarrow
