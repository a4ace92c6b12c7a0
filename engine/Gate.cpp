/*
 * Multiplies a block by a gain that is 0 outside the segments, 1 in their middle and a cosine ramp
 * at their edges. applyGate walks the block run by run: it finds the segment that holds or follows
 * the current position, then clears, fades or skips ahead. Nothing is kept between calls.
 */
#include "engine/Gate.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vorn
{

namespace
{

constexpr float pi = 3.14159265358979323846f;

void clear(float* samples, long long count)
{
    std::memset(samples, 0, static_cast<size_t>(count) * sizeof(float));
}

// Gain at a faded position: k counts from the nearer edge, the edge sample being 1.
float fadeGain(long long k, long long fade)
{
    const float angle = pi * (static_cast<float>(k) / static_cast<float>(fade + 1));
    // With fade 3, k = 1, 2, 3 gives about 0.15, 0.5 and 0.85; dividing by fade + 1 keeps 0 and 1
    // themselves out of the ramp.
    return 0.5f - 0.5f * std::cos(angle);
}

} // namespace

void applyGate(float* samples, int numSamples, long long startSample,
               const std::vector<Segment>& segments, long long fadeSamples)
{
    if (numSamples <= 0)
        return;

    if (segments.empty())
    {
        clear(samples, numSamples);
        return;
    }

    const long long blockEnd = startSample + numSamples;
    long long d = 0;
    while (d < numSamples)
    {
        const long long i = startSample + d;
        // The first segment ending after i. The binary search needs the ends in order; as end is
        // exclusive, a segment ending at i is already past.
        const auto segment = std::partition_point(segments.begin(), segments.end(),
                                                  [i](const Segment& s) { return s.end <= i; });
        if (segment == segments.end())
        {
            clear(samples + d, numSamples - d);
            return;
        }

        if (segment->start > i)
        {
            const long long count = std::min(segment->start - i, numSamples - d);
            clear(samples + d, count);
            d += count;
            continue;
        }

        const long long s = segment->start;
        const long long e = segment->end;
        // At most half the segment, so the two ramps never overlap: 10 samples with fadeSamples
        // 240 fade over 5. With a fade of 1 each edge sample gets gain 0.5.
        long long fade = std::min((e - s) / 2, fadeSamples);
        if (fade < 2)
            fade = 1;

        const long long fadeInEnd = s + fade;
        const long long fadeOutStart = e - fade;
        const long long stop = std::min(blockEnd, e);
        for (long long pos = i; pos < stop;)
        {
            if (pos >= fadeInEnd && pos < fadeOutStart)
            {
                pos = std::min(fadeOutStart, stop); // the unity middle stays untouched
                continue;
            }
            // In a segment [100, 110) both 100 and 109 get k = 1.
            const long long k = 1 + std::min(pos - s, e - 1 - pos);
            samples[pos - startSample] *= fadeGain(k, fade);
            ++pos;
        }
        d = stop - startSample;
    }
}

} // namespace vorn
