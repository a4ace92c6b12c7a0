#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace vorn
{

// A clip's loudness envelope: one linear peak (1.0 = full scale, never negative) per step of
// samplesPerStep source samples, taken over all channels together. Step k covers the samples
// [k * samplesPerStep, min((k + 1) * samplesPerStep, numSamples)); the last may be shorter.
// Immutable once published, shared as std::shared_ptr<const Envelope>.
struct Envelope
{
    double sampleRate = 0.0;
    int32_t samplesPerStep = 0;
    long long numSamples = 0;
    std::vector<float> levels;
};

// Samples per envelope step: one millisecond, rounded, and 1 below 2 samples.
inline int32_t samplesPerStepFor(double sampleRate)
{
    const long steps = std::lround(sampleRate * 0.001);
    return steps < 2 ? 1 : static_cast<int32_t>(steps);
}

} // namespace vorn
