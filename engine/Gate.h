#pragma once

#include "engine/Segment.h"

#include <vector>

namespace vorn
{

// Silences one channel's block outside the kept segments, in place, with a raised-cosine
// fade of at most fadeSamples (at least one sample, at most half the segment) inside each
// edge of every segment. startSample is the source position of samples[0]; segments are
// sorted with non-decreasing ends. A sample's result depends only on its source position,
// never on how the clip is cut into blocks. Audio-thread safe: no allocation, no lock.
void applyGate(float* samples, int numSamples, long long startSample,
               const std::vector<Segment>& segments, long long fadeSamples);

} // namespace vorn
