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

} // namespace

bool keepsWhole(long long startSample, int numSamples, const std::vector<Segment>& segments,
                long long fadeSamples)
{
    const auto segment =
        std::partition_point(segments.begin(), segments.end(),
                             [startSample](const Segment& s) { return s.end <= startSample; });
    if (segment == segments.end())
        return false;
    const auto fade = fadeOf(*segment, fadeSamples);
    return startSample >= segment->start + fade && startSample + numSamples <= segment->end - fade;
}

std::optional<float> steadyGain(long long startSample, int numSamples,
                                const std::vector<Segment>& segments, long long fadeSamples,
                                CutSound cut)
{
    if (numSamples <= 0)
        return std::nullopt;
    const bool filled = cut.fill != nullptr && !cut.cutsOnly;
    if (keepsWhole(startSample, numSamples, segments, fadeSamples))
        return filled ? 1.0f : levelAt(1.0f, cut);
    const auto next =
        std::partition_point(segments.begin(), segments.end(),
                             [startSample](const Segment& s) { return s.end <= startSample; });
    const bool inACut = next == segments.end() || startSample + numSamples <= next->start;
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
    const auto level = [cut](float g) { return levelAt(g, cut); };
    const float outside = level(0.0f);
    const float middle = fill != nullptr ? 1.0f : level(1.0f);
    const auto cutAway = [samples, fill, outside](long long d, long long count)
    {
        if (fill != nullptr)
            std::memcpy(samples + d, fill + d, static_cast<size_t>(count) * sizeof(float));
        else
            scale(samples + d, count, outside);
    };
    const auto fadeAt = [samples, fill, &level](long long d, float g)
    {
        if (fill != nullptr)
            samples[d] = samples[d] * g + fill[d] * std::sqrt(1.0f - g * g);
        else
            samples[d] *= level(g);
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
        const auto segment = std::partition_point(segments.begin(), segments.end(),
                                                  [i](const Segment& s) { return s.end <= i; });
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
