#pragma once

#include <cstdint>

namespace vorn
{

// A kept stretch of a clip: the half-open range [start, end) of source samples
// (0 = the first sample of the audio source).
struct Segment
{
    long long start = 0;
    long long end = 0;

    friend bool operator==(const Segment& a, const Segment& b)
    {
        return a.start == b.start && a.end == b.end;
    }
    friend bool operator!=(const Segment& a, const Segment& b) { return !(a == b); }
};

} // namespace vorn
