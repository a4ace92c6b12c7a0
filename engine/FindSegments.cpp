#include "engine/FindSegments.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vorn
{

namespace
{

constexpr int64_t most = std::numeric_limits<int64_t>::max();
constexpr int64_t least = std::numeric_limits<int64_t>::min();

// Whatever the settings and the envelope say, positions stop at the ends of int64 rather than
// wrap: a huge tail or step count then simply reaches past the clip.
int64_t plus(int64_t a, int64_t b)
{
    if (b > 0 && a > most - b)
        return most;
    if (b < 0 && a < least - b)
        return least;
    return a + b;
}

int64_t minus(int64_t a, int64_t b)
{
    if (b < 0 && a > most + b)
        return most;
    if (b > 0 && a < least + b)
        return least;
    return a - b;
}

// steps >= 0, step > 0.
int64_t times(int64_t steps, int64_t step)
{
    return steps > most / step ? most : steps * step;
}

// A time that is not a number is none; one too long for int64 is as long as int64 allows.
int64_t msToSamples(float ms, double sampleRate)
{
    const double samples = static_cast<double>(ms) * 0.001 * sampleRate;
    if (std::isnan(samples))
        return 0;
    constexpr double limit = 9.0e18; // below 2^63, so llround stays defined
    return std::llround(std::clamp(samples, -limit, limit));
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

        int64_t start = minus(times(first, step), preRoll);
        if (start <= 0)
            start = 0;
        int64_t end = plus(times(k, step), tail);
        if (end >= envelope.numSamples)
            end = envelope.numSamples;
        // Keeps nothing: a negative tail, or steps past the end of the clip.
        if (end <= start)
            continue;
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
        const int64_t distance = minus(candidates[i].start, last.end);
        if (distance < minGap)
            last.end = std::max(last.end, candidates[i].end);
        else
            result.push_back(candidates[i]);
    }
    return result;
}

} // namespace vorn
