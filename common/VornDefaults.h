#pragma once

#include "engine/Controls.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

// The user's remembered trim controls and editor size: the starting point of every new clip and
// instance. Every call opens the settings file afresh, so instances and processes always see
// the latest save. Message thread only.
namespace vorndefaults
{

// The file of the saved controls and size, Pelwick/Vorn.settings.
juce::PropertiesFile::Options options();

// The saved controls, and trimming always on. A missing key, or a value that is not a finite
// number, reads as the usual default; a number beyond its control's range as the nearer end.
vorn::Controls load();

// Saves every control except trimOn, which defaults never switch off.
void save(const vorn::Controls& controls);

// The editor's size in pixels, as it was when last closed.
void saveSize(juce::Point<int> size);

// The size saveSize saved, each side on its own, or fallback's side when none was saved. Not
// limited: the editor keeps it within its own bounds.
juce::Point<int> loadSize(juce::Point<int> fallback);

} // namespace vorndefaults
