#pragma once

#include "engine/Envelope.h"
#include "engine/Segment.h"
#include "waveview/Column.h"

#include <vector>

namespace vornwave
{

// count pixel columns over the time range from..to (seconds from the clip's start, the clip
// starting at source sample regionStart at sampleRate). Each column takes the largest envelope
// level it touches, at least one step wide, and is kept when at least half of its samples lie
// in segments (none when segments is null).
std::vector<vorn::Column> computeColumns(const vorn::Envelope& envelope,
                                         const std::vector<vorn::Segment>* segments,
                                         double sampleRate, long long regionStart, double from,
                                         double to, int count);

// Sets only whether each of columns, computed as above for the same envelope and range, is
// kept: a new segment list leaves the levels as they are, and this costs a search per column
// where the levels cost a scan of the whole range.
void markKept(std::vector<vorn::Column>& columns, const vorn::Envelope& envelope,
              const std::vector<vorn::Segment>* segments, double sampleRate, long long regionStart,
              double from, double to);

} // namespace vornwave
