#include "engine/Gate.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vorn
{

namespace
{

constexpr float pi = 3.14159265358979323846f;

// Skips unity and clears for zero, so that plain trimming leaves the kept middle untouched.
void scale(float* samples, long long count, float gain)
{
    if (gain == 1.0f)
        return;
    if (gain == 0.0f)
    {
        std::memset(samples, 0, static_cast<size_t>(count) * sizeof(float));
        return;
    }
    for (long long i = 0; i < count; ++i)
        samples[i] *= gain;
}

// Gain at a faded position: k counts from the nearer edge, the edge sample being 1.
float fadeGain(long long k, long long fade)
{
    const float angle = pi * (static_cast<float>(k) / static_cast<float>(fade + 1));
    // With fade 3, k = 1, 2, 3 gives about 0.15, 0.5 and 0.85; dividing by fade + 1 keeps 0 and 1
    // themselves out of the ramp.
    return 0.5f - 0.5f * std::cos(angle);
}

// The fade inside each edge of a segment: at most half of it, and at least one sample.
long long fadeOf(const Segment& segment, long long fadeSamples)
{
    const long long fade = std::min((segment.end - segment.start) / 2, fadeSamples);
    return fade < 2 ? 1 : fade;
}

// The gate's level at fade gain g (0 in a cut, 1 in the middle of a segment) where no fill
// takes part. With no depth it is the fade gain itself, bit for bit.
float levelAt(float g, CutSound cut)
{
    const float kept = cut.depthGain + (1.0f - cut.depthGain) * g;
    return cut.cutsOnly ? 1.0f - kept : kept;
}

// The first segment that ends after position: the one it lies in, or the next.
std::vector<Segment>::const_iterator segmentFrom(const std::vector<Segment>& segments,
                                                 long long position)
{
    return std::partition_point(segments.begin(), segments.end(),
                                [position](const Segment& s) { return s.end <= position; });
}

// Whether the block lies in the middle of the segment, clear of its fades.
bool clearOfFades(const Segment& segment, long long startSample, int numSamples,
                  long long fadeSamples)
{
    const auto fade = fadeOf(segment, fadeSamples);
    return startSample >= segment.start + fade && startSample + numSamples <= segment.end - fade;
}

} // namespace

bool keepsWhole(long long startSample, int numSamples, const std::vector<Segment>& segments,
                long long fadeSamples)
{
    const auto segment = segmentFrom(segments, startSample);
    return segment != segments.end() &&
           clearOfFades(*segment, startSample, numSamples, fadeSamples);
}

std::optional<float> steadyGain(long long startSample, int numSamples,
                                const std::vector<Segment>& segments, long long fadeSamples,
                                CutSound cut)
{
    if (numSamples <= 0)
        return std::nullopt;
    const bool filled = cut.fill != nullptr && !cut.cutsOnly;
    const auto segment = segmentFrom(segments, startSample);
    if (segment != segments.end() && segment->start <= startSample)
    {
        if (!clearOfFades(*segment, startSample, numSamples, fadeSamples))
            return std::nullopt;
        return filled ? 1.0f : levelAt(1.0f, cut);
    }
    const bool inACut = segment == segments.end() || startSample + numSamples <= segment->start;
    if (!inACut || filled)
        return std::nullopt;
    return levelAt(0.0f, cut);
}

void applyGate(float* samples, int numSamples, long long startSample,
               const std::vector<Segment>& segments, long long fadeSamples, CutSound cut)
{
    if (numSamples <= 0)
        return;

    const float* fill = cut.cutsOnly ? nullptr : cut.fill;
    const float outside = levelAt(0.0f, cut);
    const float middle = fill != nullptr ? 1.0f : levelAt(1.0f, cut);
    const auto cutAway = [samples, fill, outside](long long d, long long count)
    {
        if (fill != nullptr)
            std::memcpy(samples + d, fill + d, static_cast<size_t>(count) * sizeof(float));
        else
            scale(samples + d, count, outside);
    };
    const auto fadeAt = [samples, fill, cut](long long d, float g)
    {
        if (fill != nullptr)
            samples[d] = samples[d] * g + fill[d] * std::sqrt(1.0f - g * g);
        else
            samples[d] *= levelAt(g, cut);
    };

    if (segments.empty())
    {
        cutAway(0, numSamples);
        return;
    }

    const long long blockEnd = startSample + numSamples;
    long long d = 0;
    while (d < numSamples)
    {
        const long long i = startSample + d;
        const auto segment = segmentFrom(segments, i);
        if (segment == segments.end())
        {
            cutAway(d, numSamples - d);
            return;
        }

        if (segment->start > i)
        {
            const long long count = std::min(segment->start - i, numSamples - d);
            cutAway(d, count);
            d += count;
            continue;
        }

        const long long s = segment->start;
        const long long e = segment->end;
        const long long fade = fadeOf(*segment, fadeSamples);

        const long long fadeInEnd = s + fade;
        const long long fadeOutStart = e - fade;
        const long long stop = std::min(blockEnd, e);
        for (long long pos = i; pos < stop;)
        {
            if (pos >= fadeInEnd && pos < fadeOutStart)
            {
                const long long to = std::min(fadeOutStart, stop);
                scale(samples + (pos - startSample), to - pos, middle);
                pos = to;
                continue;
            }
            const long long k = 1 + std::min(pos - s, e - 1 - pos);
            fadeAt(pos - startSample, fadeGain(k, fade));
            ++pos;
        }
        d = stop - startSample;
    }
}

} // namespace vorn
