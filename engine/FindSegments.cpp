#include "engine/FindSegments.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vorn
{

namespace
{

constexpr long long most = std::numeric_limits<long long>::max();
constexpr long long least = std::numeric_limits<long long>::min();

// Whatever the settings and the envelope say, positions stop at the ends of int64 rather than
// wrap: a huge tail or step count then simply reaches past the clip.
long long plus(long long a, long long b)
{
    if (b > 0 && a > most - b)
        return most;
    if (b < 0 && a < least - b)
        return least;
    return a + b;
}

long long minus(long long a, long long b)
{
    if (b < 0 && a > most + b)
        return most;
    if (b > 0 && a < least + b)
        return least;
    return a - b;
}

// steps >= 0, step > 0.
long long times(long long steps, long long step)
{
    return steps > most / step ? most : steps * step;
}

// A time that is not a number is none; one too long for int64 is as long as int64 allows.
long long msToSamples(float ms, double sampleRate)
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

        long long start = minus(times(first, step), preRoll);
        if (start <= 0)
            start = 0;
        long long end = plus(times(k, step), tail);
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
        const long long distance = minus(candidates[i].start, last.end);
        if (distance < minGap)
            last.end = std::max(last.end, candidates[i].end);
        else
            result.push_back(candidates[i]);
    }
    return result;
}

} // namespace vorn
