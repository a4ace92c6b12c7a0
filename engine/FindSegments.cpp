#include "engine/FindSegments.h"

#include <algorithm>
#include <cmath>

namespace vorn
{

namespace
{

int64_t msToSamples(float ms, double sampleRate)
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
    const int64_t preRoll = msToSamples(settings.preRollMs, envelope.sampleRate);
    const int64_t tail = msToSamples(settings.tailMs, envelope.sampleRate);
    const int64_t minGap = msToSamples(settings.gapMs, envelope.sampleRate);
    const int64_t step = envelope.samplesPerStep;

    const float* levels = envelope.levels.data();
    const int64_t n = static_cast<int64_t>(envelope.levels.size());

    std::vector<Segment> candidates;
    for (int64_t k = 0; k < n;)
    {
        // NaN compares false, so it counts as silence.
        if (!(levels[k] >= threshold))
        {
            ++k;
            continue;
        }
        const int64_t first = k;
        while (k < n && levels[k] >= threshold)
            ++k;

        int64_t start = first * step - preRoll;
        if (start <= 0)
            start = 0;
        int64_t end = k * step + tail;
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
        const int64_t distance = candidates[i].start - last.end;
        if (distance < minGap)
            last.end = std::max(last.end, candidates[i].end);
        else
            result.push_back(candidates[i]);
    }
    return result;
}

} // namespace vorn
