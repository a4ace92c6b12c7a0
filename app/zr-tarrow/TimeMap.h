#pragma once

#include "GapClosing.h"

namespace zrtarrow
{

// Where each piece lands: one line per stretch of the input played without a cut, of output
// start, input start and length, in seconds, tab-separated, under a header line; a crossfade
// belongs to the stretch it fades into. inputOffset is subtracted from input positions.
juce::String timeMapText(const std::vector<Piece>& pieces, long long inputOffset, double rate);

// The time map beside an audio file: "talk.wav" has "talk.timemap.tsv".
juce::File timeMapFileFor(const juce::File& audio);

// Why a time map of this name cannot be written beside its audio (its name is longer than a
// file name may be), or empty.
juce::String refuseTimeMapName(const juce::File& timeMap);

// Removes the time map an earlier run left beside an output that no longer closes gaps, once
// that output is in place: it would map audio that is not there any more. The reason when it
// could not, or empty.
juce::String removeStaleTimeMap(const juce::File& timeMap);

} // namespace zrtarrow
