/*
 * Holds restored controls to their ranges, then runs findSegments with them on a fixed envelope
 * and walks the result in order. A broken rule ends in __builtin_trap, which stops the process so
 * the fuzzer can report the input.
 */
#include "tests/fuzz/SegmentsCheck.h"

#include "engine/ControlRanges.h"
#include "engine/FindSegments.h"

#include <algorithm>
#include <utility>

namespace vornfuzz
{

namespace
{

// Two seconds at 48 kHz: bursts of sound, the first at the very start and the last at the end.
const vorn::Envelope& clip()
{
    static const vorn::Envelope envelope = []
    {
        vorn::Envelope e;
        e.sampleRate = 48000.0;
        e.samplesPerStep = vorn::samplesPerStepFor(e.sampleRate);
        e.numSamples = 96000;
        // 2000 levels over 96000 samples make 48 samples, or 1 ms, a step, so the burst {400, 700}
        // runs from 0.4 to 0.7 seconds.
        e.levels.assign(2000, 0.001f);
        const std::pair<int, int> bursts[] = {{0, 30}, {400, 700}, {720, 760}, {1500, 2000}};
        for (const auto& [first, end] : bursts)
            std::fill(e.levels.begin() + first, e.levels.begin() + end, 0.5f);
        return e;
    }();
    return envelope;
}

// NaN fails both comparisons and so counts as out of range.
bool within(float value, vorn::ControlRange range)
{
    return value >= range.low && value <= range.high;
}

} // namespace

void checkControlsAndSegments(const vorn::Controls& c)
{
    if (!within(c.thresholdDb, vorn::thresholdDbRange) ||
        !within(c.preRollMs, vorn::preRollMsRange) || !within(c.tailMs, vorn::tailMsRange) ||
        !within(c.gapMs, vorn::gapMsRange) || !within(c.fadeMs, vorn::fadeMsRange))
        __builtin_trap();

    const auto segments = vorn::findSegments(clip(), vorn::toSettings(c));
    vorn::Segment previous;
    for (const auto& s : segments)
    {
        // Touching segments pass, empty ones trap.
        if (s.start < previous.end || s.start >= s.end || s.end > clip().numSamples)
            __builtin_trap();
        previous = s;
    }
}

} // namespace vornfuzz
