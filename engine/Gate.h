#pragma once

#include "engine/Segment.h"

#include <optional>
#include <vector>

namespace vorn
{

// How the cut parts sound. The gain at a position is depthGain outside the kept segments, 1 in
// their middle and, in a fade, goes between the two along a raised cosine. cutsOnly takes one
// minus that gain: what the ordinary gate takes away, so that the two add up to the input.
// A fill replaces the cut parts instead, depth aside: with the fade's gain g the result is
// x * g + fill * sqrt(1 - g * g), so that room tone and the noise under the kept signal cross
// with equal power. cutsOnly ignores it.
struct CutSound
{
    float depthGain = 0.0f; // 0: the cut parts are silent
    bool cutsOnly = false;
    const float* fill = nullptr; // the block's room tone for this channel, numSamples long
};

// Applies that gain to one channel's block, in place, with a raised-cosine fade of at most
// fadeSamples (at least one sample, at most half the segment) inside each edge of every
// segment. startSample is the source position of samples[0]; segments are
// sorted with non-decreasing ends. A sample's result depends only on its source position,
// never on how the clip is cut into blocks. Audio-thread safe: no allocation, no lock.
void applyGate(float* samples, int numSamples, long long startSample,
               const std::vector<Segment>& segments, long long fadeSamples, CutSound cut = {});

// Whether the gate leaves every sample of the block as it is, the whole block lying in the
// middle of one segment, clear of its fades: a fill for it would go unheard.
bool keepsWhole(long long startSample, int numSamples, const std::vector<Segment>& segments,
                long long fadeSamples);

// The one gain applyGate would give every sample of the block, when it gives them all the same
// one and no fill takes part: the block lies in the middle of a segment, clear of its fades, or
// between segments with no fill. Empty otherwise. Lets a renderer add a block straight from its
// samples, or leave it out, instead of gating a copy.
std::optional<float> steadyGain(long long startSample, int numSamples,
                                const std::vector<Segment>& segments, long long fadeSamples,
                                CutSound cut);

} // namespace vorn
