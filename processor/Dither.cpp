#include "processor/Dither.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vorn
{

namespace
{

// SplitMix64's output function: a well mixed 64-bit value from any counter.
uint64_t mix(uint64_t x)
{
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

} // namespace

void ditherTo16Bits(float* samples, int count, long long firstFrame, int channel)
{
    constexpr float scale = 32768.0f;
    constexpr float unit = 1.0f / 4294967296.0f; // 2^-32
    for (int i = 0; i < count; ++i)
    {
        const float v = samples[i] * scale;
        if (v == std::nearbyint(v) || !(std::abs(v) < scale))
            continue; // a 16-bit value already, or beyond full scale and clipped anyway
        const auto bits =
            mix(static_cast<uint64_t>(firstFrame + i) * 64u + static_cast<uint64_t>(channel));
        // The difference of two uniform values is triangular over (-1, 1) steps.
        const float noise =
            static_cast<float>(bits >> 32) * unit - static_cast<float>(bits & 0xffffffffu) * unit;
        samples[i] = std::clamp(v + noise, -scale, scale - 1.0f) / scale;
    }
}

} // namespace vorn
