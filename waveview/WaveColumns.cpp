/*
 * Reduces an envelope to one level and one kept flag per pixel column of a time range. ColumnSteps
 * maps a column to a run of envelope steps; the level is the largest in that run, and the flag
 * tells how much of it lies in segments. markKept redoes the flags alone, so it needs the same
 * envelope and range the levels were computed from.
 */
#include "waveview/WaveColumns.h"

#include <algorithm>
#include <cmath>

namespace vornwave
{

namespace
{

float largestLevel(const std::vector<float>& levels, long long a, long long b)
{
    // Steps outside the list are ignored, so a run wholly outside it gives 0.
    const auto end = std::min<long long>(b, static_cast<long long>(levels.size()));
    float level = 0.0f;
    for (auto k = std::max<long long>(a, 0); k < end; ++k)
        level = std::max(level, levels[static_cast<size_t>(k)]);
    return level;
}

bool halfKept(const std::vector<vorn::Segment>& segments, long long from, long long to)
{
    if (to <= from)
        return false;
    // Finds the first segment that ends after from. This needs the segments sorted, and
    // overlapping ones would be counted twice in the sum.
    auto s = std::upper_bound(segments.begin(), segments.end(), from,
                              [](long long x, const vorn::Segment& seg) { return x < seg.end; });
    long long inside = 0;
    for (; s != segments.end() && s->start < to; ++s)
        inside += std::min<long long>(s->end, to) - std::max<long long>(s->start, from);
    return static_cast<double>(inside) / static_cast<double>(to - from) >= 0.5;
}

// The envelope steps column i covers: [a, b), at least one step.
struct ColumnSteps
{
    long long samplesPerStep = 0;
    double u = 0.0, step = 0.0;
    bool valid = false;

    ColumnSteps(const vorn::Envelope& envelope, double sampleRate, long long regionStart,
                double from, double to, size_t count)
    {
        samplesPerStep = static_cast<long long>(envelope.samplesPerStep);
        if (samplesPerStep <= 0 || envelope.levels.empty() || envelope.sampleRate <= 0.0 ||
            count == 0)
            return;
        const auto stepsPerSecond = sampleRate / static_cast<double>(samplesPerStep);
        // Levels are indexed from the source's start, times from the region's: at 48000 Hz, 48
        // samples per step and regionStart 4800, 0.5 s is step 500 + 100 = 600.
        const auto offset = static_cast<double>(regionStart) / static_cast<double>(samplesPerStep);
        u = from * stepsPerSecond + offset;
        const auto v = to * stepsPerSecond + offset;
        step = (v - u) / static_cast<double>(count);
        valid = u < v;
    }

    long long a(size_t i) const
    {
        return static_cast<long long>(std::floor(u + static_cast<double>(i) * step));
    }
    long long b(size_t i) const
    {
        // Both ends round outward, so no peak falls between columns: with u 0 and step 2.5,
        // columns 0 and 1 cover [0, 3) and [2, 5).
        return std::max(static_cast<long long>(std::ceil(u + static_cast<double>(i + 1) * step)),
                        a(i) + 1);
    }
};

} // namespace

std::vector<vorn::Column> computeColumns(const vorn::Envelope& envelope,
                                         const std::vector<vorn::Segment>* segments,
                                         double sampleRate, long long regionStart, double from,
                                         double to, int count)
{
    // A negative count gives no columns; an unusable range gives count columns at level 0, not
    // kept.
    std::vector<vorn::Column> columns(static_cast<size_t>(std::max(count, 0)));
    const ColumnSteps steps(envelope, sampleRate, regionStart, from, to, columns.size());
    if (!steps.valid)
        return columns;
    for (size_t i = 0; i < columns.size(); ++i)
        columns[i].level = largestLevel(envelope.levels, steps.a(i), steps.b(i));
    markKept(columns, envelope, segments, sampleRate, regionStart, from, to);
    return columns;
}

void markKept(std::vector<vorn::Column>& columns, const vorn::Envelope& envelope,
              const std::vector<vorn::Segment>* segments, double sampleRate, long long regionStart,
              double from, double to)
{
    const ColumnSteps steps(envelope, sampleRate, regionStart, from, to, columns.size());
    const auto sps = steps.samplesPerStep;
    // Every flag is written, so without segments or a valid range the old ones are cleared.
    for (size_t i = 0; i < columns.size(); ++i)
        columns[i].kept = steps.valid && segments != nullptr &&
                          halfKept(*segments, steps.a(i) * sps, steps.b(i) * sps);
}

} // namespace vornwave
