#include "engine/FindSegments.h"

#include <algorithm>
#include <cmath>

namespace vorn
{

namespace
{

long long msToSamples(float ms, double sampleRate)
{
    return std::llround(static_cast<double>(ms) * 0.001 * sampleRate);
}

} // namespace

std::vector<Segment> findSegments(const Envelope& envelope, const Settings& settings)
{
    std::vector<Segment> result;
    if (envelope.samplesPerStep <= 0 || envelope.levels.empty() || !(envelope.sampleRate > 0.0))
        return result;

    const float threshold = std::pow(10.0f, settings.thresholdDb / 20.0f);
    const long long preRoll = msToSamples(settings.preRollMs, envelope.sampleRate);
    const long long tail = msToSamples(settings.tailMs, envelope.sampleRate);
    const long long minGap = msToSamples(settings.gapMs, envelope.sampleRate);
    const long long step = envelope.samplesPerStep;

    const float* levels = envelope.levels.data();
    const long long n = static_cast<long long>(envelope.levels.size());

    std::vector<Segment> candidates;
    for (long long k = 0; k < n;)
    {
        // NaN compares false, so it counts as silence.
        if (!(levels[k] >= threshold))
        {
            ++k;
            continue;
        }
        const long long first = k;
        while (k < n && levels[k] >= threshold)
            ++k;

        long long start = first * step - preRoll;
        if (start <= 0)
            start = 0;
        long long end = k * step + tail;
        if (end >= envelope.numSamples)
            end = envelope.numSamples;
        candidates.push_back({start, end});
    }

    if (candidates.empty())
        return result;

    if (!settings.allSilences)
    {
        result.push_back({candidates.front().start, candidates.back().end});
        return result;
    }

    result.reserve(candidates.size());
    result.push_back(candidates.front());
    for (size_t i = 1; i < candidates.size(); ++i)
    {
        Segment& last = result.back();
        const long long distance = candidates[i].start - last.end;
        if (distance < minGap)
            last.end = std::max(last.end, candidates[i].end);
        else
            result.push_back(candidates[i]);
    }
    return result;
}

} // namespace vorn
