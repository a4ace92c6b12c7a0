/*
 * Limits each number control to its range, and separately turns a depth in decibels into the
 * linear gain of the cut parts.
 */
#include "engine/ControlRanges.h"

#include <algorithm>
#include <cmath>

namespace vorn
{

float limitToRange(double value, ControlRange range, float fallback)
{
    // NaN would fail both comparisons below and be returned as it is; an infinity also takes the
    // fallback, not the nearer end.
    if (!std::isfinite(value))
        return fallback;
    if (value < range.low)
        return range.low;
    if (value > range.high)
        return range.high;
    return static_cast<float>(value);
}

float depthGain(float depthDb)
{
    if (!(depthDb >= -60.0f)) // off, or not a number
        return 0.0f;
    // A positive depth is capped at gain 1; -20 dB gives 0.1.
    return std::pow(10.0f, std::min(depthDb, 0.0f) / 20.0f);
}

float cutGain(float depthDb, bool roomTone)
{
    return roomTone ? 0.0f : depthGain(depthDb);
}

Controls limitToRanges(const Controls& controls)
{
    const Controls usual;
    // Copying first carries the on/off fields through unchanged.
    Controls c = controls;
    c.thresholdDb = limitToRange(c.thresholdDb, thresholdDbRange, usual.thresholdDb);
    c.preRollMs = limitToRange(c.preRollMs, preRollMsRange, usual.preRollMs);
    c.tailMs = limitToRange(c.tailMs, tailMsRange, usual.tailMs);
    c.gapMs = limitToRange(c.gapMs, gapMsRange, usual.gapMs);
    c.fadeMs = limitToRange(c.fadeMs, fadeMsRange, usual.fadeMs);
    c.depthDb = limitToRange(c.depthDb, depthDbRange, usual.depthDb);
    return c;
}

} // namespace vorn
