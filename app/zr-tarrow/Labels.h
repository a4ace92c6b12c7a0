#pragma once

#include "Track.h"

namespace zrtarrow
{

// A label track of the kept (or, with cuts, the cut) stretches of every clip, in seconds on
// the track, as audio editors import it: start, end and the clip's name, tab-separated.
juce::String labelTrack(const Track& track, const Options& options, bool cuts);

// The kept segments as CSV with a header: clip, start and end in samples and in seconds.
juce::String segmentsCsv(const Track& track, const Options& options);

} // namespace zrtarrow
