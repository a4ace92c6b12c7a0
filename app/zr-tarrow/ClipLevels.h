#pragma once

#include "Track.h"

#include <cstdio>

namespace zrtarrow
{

// Gives each clip the threshold its own noise floor suggests. A clip without one keeps the
// threshold it has, and a warning names it and says why.
void applySuggestedThresholds(Track& track);

// Names each clip that is to be filled with room tone but has none, and why; its cuts stay
// silent.
void warnOfMissingRoomTone(const Track& track);

// "take: noise floor -60.2 dB, sound -12.1 dB, margin 48.1 dB, suggested threshold -55.3 dB",
// one line a clip.
void printClipLevels(const Track& track, std::FILE* destination);

// The clip's noise floor, sound level, margin of the sound over the floor and suggested
// threshold in dB (null where there is none), and, when there is no suggestion, why not.
void addClipLevels(const Track& track, const Clip& clip, juce::DynamicObject& object);

} // namespace zrtarrow
