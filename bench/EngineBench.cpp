// The engine's costs next to plain baselines that read the same memory, measured in the same
// run, so the ratios hold on a shared, noisy machine. Targets: segment finding within 4x of a
// max-scan over the levels; the gate within 1x of one plain copy of the audio; the threshold
// suggestion under 5% of the least an analysis does (one peak per step over an hour of stereo).
#include "engine/FindSegments.h"
#include "engine/Gate.h"
#include "engine/ThresholdSuggestion.h"

#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

namespace
{

constexpr double rate = 48000.0;
// 48000 x 3600 = 172,800,000 samples per channel, or about 691 MB as floats.
constexpr long long hourSamples = static_cast<long long>(rate) * 3600;

// One hour of speech-like levels: sounds of 0.1 to 1.5 s between pauses of 0.05 to 0.8 s.
const vorn::Envelope& speechEnvelope()
{
    // Built on the first call and then shared. The benchmarks fetch it ahead of their timed loops,
    // so building it costs them nothing, and the fixed seed gives the same levels on each run.
    static const vorn::Envelope envelope = []
    {
        vorn::Envelope e;
        e.sampleRate = rate;
        e.samplesPerStep = vorn::samplesPerStepFor(rate);
        e.numSamples = hourSamples;
        const auto steps = static_cast<size_t>(hourSamples / e.samplesPerStep);
        e.levels.resize(steps);
        std::mt19937 random(2026);
        // Lengths are drawn in steps, which agree with the seconds above when a step lasts one
        // millisecond.
        std::uniform_int_distribution<size_t> sound(100, 1500), pause(50, 800);
        // The two ranges leave a gap from 0.003 to 0.05 (about -50 to -26 dB), so a threshold
        // inside it separates sound from pause without stray crossings.
        std::uniform_real_distribution<float> loud(0.05f, 0.9f), quiet(0.0f, 0.003f);
        // No increment here: the two inner loops move k on, and clamping each end to steps stops a
        // run that would pass the end of the levels.
        for (size_t k = 0; k < steps;)
        {
            for (size_t end = std::min(steps, k + sound(random)); k < end; ++k)
                e.levels[k] = loud(random);
            for (size_t end = std::min(steps, k + pause(random)); k < end; ++k)
                e.levels[k] = quiet(random);
        }
        return e;
    }();
    return envelope;
}

vorn::Settings allSilences()
{
    vorn::Settings s;
    s.allSilences = true;
    return s;
}

// The step count is reported beside the time, as the work grows with the number of levels.
void findSegmentsOverAnHour(benchmark::State& state)
{
    const auto& envelope = speechEnvelope();
    for (auto _ : state)
        benchmark::DoNotOptimize(vorn::findSegments(envelope, allSilences()));
    state.counters["steps"] = static_cast<double>(envelope.levels.size());
}

void maxScanOverAnHour(benchmark::State& state)
{
    const auto& levels = speechEnvelope().levels;
    for (auto _ : state)
        benchmark::DoNotOptimize(*std::max_element(levels.begin(), levels.end()));
}

// Holds three hour-long buffers, about 2 GB together. Both copies go to the one `copy` buffer.
struct StereoHour
{
    std::vector<float> left, right, copy;
    std::vector<vorn::Segment> segments;
};

StereoHour& stereoHour()
{
    static StereoHour hour = []
    {
        StereoHour h;
        // Filling the buffers here also touches their memory before any timing starts.
        h.left.assign(static_cast<size_t>(hourSamples), 0.25f);
        h.right.assign(static_cast<size_t>(hourSamples), -0.25f);
        h.copy.resize(static_cast<size_t>(hourSamples));
        // The segments come from the speech-like envelope, not from these constant samples, which
        // have no pauses to find. The gate thus meets a realistic number of cuts.
        h.segments = vorn::findSegments(speechEnvelope(), allSilences());
        return h;
    }();
    return hour;
}

void gateAnHourInBlocksOf512(benchmark::State& state)
{
    auto& hour = stereoHour();
    // A 5 ms fade: 5.0 x 0.001 x 48000 = 240 samples.
    const long long fade = std::llround(5.0 * 0.001 * rate);
    for (auto _ : state)
    {
        // Blocks of 512 divide the hour exactly (337,500 of them), so the min below only matters
        // if the rate or block size changes. Each call gets the block's absolute position, since
        // the segments are shared by the whole hour.
        for (long long pos = 0; pos < hourSamples; pos += 512)
        {
            const int n = static_cast<int>(std::min<long long>(512, hourSamples - pos));
            vorn::applyGate(hour.left.data() + pos, n, pos, hour.segments, fade);
            vorn::applyGate(hour.right.data() + pos, n, pos, hour.segments, fade);
        }
        benchmark::ClobberMemory();
    }
    state.counters["segments"] = static_cast<double>(hour.segments.size());
}

void copyAnHourOfStereo(benchmark::State& state)
{
    auto& hour = stereoHour();
    const size_t bytes = hour.left.size() * sizeof(float);
    for (auto _ : state)
    {
        // Reads both channels in full, as the gate does, so the two times compare like with like.
        std::memcpy(hour.copy.data(), hour.left.data(), bytes);
        std::memcpy(hour.copy.data(), hour.right.data(), bytes);
        benchmark::ClobberMemory();
    }
}

// The least work any analysis of the hour does: one peak per step over both channels.
void envelopeOfAnHourOfStereo(benchmark::State& state)
{
    auto& hour = stereoHour();
    const auto step = static_cast<size_t>(vorn::samplesPerStepFor(rate));
    // The extra element holds a partial last step: 100 samples in steps of 48 need 100 / 48 + 1 =
    // 3 peaks.
    std::vector<float> levels(hour.left.size() / step + 1);
    for (auto _ : state)
    {
        for (size_t start = 0, k = 0; start < hour.left.size(); start += step, ++k)
        {
            const size_t end = std::min(hour.left.size(), start + step);
            float peak = 0.0f;
            for (size_t i = start; i < end; ++i)
                peak = std::max(peak, std::max(std::abs(hour.left[i]), std::abs(hour.right[i])));
            levels[k] = peak;
        }
        // Exposing the pointer and then clobbering memory forces the peaks to be really written on
        // each pass.
        benchmark::DoNotOptimize(levels.data());
        benchmark::ClobberMemory();
    }
}

void suggestThresholdOverAnHour(benchmark::State& state)
{
    const auto& envelope = speechEnvelope();
    for (auto _ : state)
        benchmark::DoNotOptimize(vorn::suggestThreshold(envelope, 0, envelope.numSamples));
}

BENCHMARK(maxScanOverAnHour)->Unit(benchmark::kMillisecond);
BENCHMARK(findSegmentsOverAnHour)->Unit(benchmark::kMillisecond);
BENCHMARK(copyAnHourOfStereo)->Unit(benchmark::kMillisecond);
BENCHMARK(gateAnHourInBlocksOf512)->Unit(benchmark::kMillisecond);
BENCHMARK(envelopeOfAnHourOfStereo)->Unit(benchmark::kMillisecond);
BENCHMARK(suggestThresholdOverAnHour)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The names are keys into the results and must match the registered functions. A ratio is left
    // out when either benchmark did not run, for instance because of a filter, and one above its
    // target is printed without changing the exit code.
    return runWithRatios(argc, argv,
                         {{"findSegmentsOverAnHour", "maxScanOverAnHour", 4.0},
                          {"gateAnHourInBlocksOf512", "copyAnHourOfStereo", 1.0},
                          {"suggestThresholdOverAnHour", "envelopeOfAnHourOfStereo", 0.05}});
}
