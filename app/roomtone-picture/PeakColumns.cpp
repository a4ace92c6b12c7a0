/*
 * Reduces a whole recording to a fixed number of columns, sharing out the samples by integer
 * division and sorting each column by how much of it the kept segments cover.
 */
#include "app/roomtone-picture/PeakColumns.h"

#include <algorithm>

namespace
{

// Adds up the overlap of [from, to) with each segment; one that misses the range gives a negative
// overlap, which counts as 0.
long long keptSamples(const std::vector<vorn::Segment>& kept, long long from, long long to)
{
    long long inside = 0;
    for (const auto& s : kept)
        inside += std::max(0LL, std::min(s.end, to) - std::max(s.start, from));
    return inside;
}

} // namespace

std::vector<vorn::Column> peakColumns(const juce::AudioBuffer<float>& audio,
                                      const std::vector<vorn::Segment>& kept, int count)
{
    std::vector<vorn::Column> columns(static_cast<size_t>(std::max(count, 0)));
    const auto length = static_cast<long long>(audio.getNumSamples());
    for (size_t i = 0; i < columns.size(); ++i)
    {
        const auto from = length * static_cast<long long>(i) / count;
        // At least one sample per column, even with fewer samples than columns: 3 samples over 6
        // columns give columns 0 and 1 both sample 0.
        const auto to = std::max(from + 1, length * static_cast<long long>(i + 1) / count);
        if (from >= length)
            break;
        const auto start = static_cast<int>(from);
        const auto n = static_cast<int>(std::min(to, length) - from);
        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
            columns[i].level = std::max(columns[i].level, audio.getMagnitude(channel, start, n));
        // Doubling avoids halving an odd n: of 5 samples, 3 kept make 6 and pass, 2 make 4 and do
        // not.
        columns[i].kept = 2 * keptSamples(kept, from, from + n) >= n;
    }
    return columns;
}
