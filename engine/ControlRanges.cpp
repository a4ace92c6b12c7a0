/*
 * Brings numbers into their ranges, singly or for a whole Controls at once; the three switches
 * pass through as they came.
 */
#include "engine/ControlRanges.h"

#include <cmath>

namespace vorn
{

float limitToRange(double value, ControlRange range, float fallback)
{
    // Must come first: NaN fails both comparisons below and would come out as NaN. An infinity
    // takes the fallback too, not the nearer end.
    if (!std::isfinite(value))
        return fallback;
    if (value < range.low)
        return range.low;
    if (value > range.high)
        return range.high;
    return static_cast<float>(value);
}

Controls limitToRanges(const Controls& controls)
{
    const Controls usual;
    Controls c = controls;
    c.thresholdDb = limitToRange(c.thresholdDb, thresholdDbRange, usual.thresholdDb);
    c.preRollMs = limitToRange(c.preRollMs, preRollMsRange, usual.preRollMs);
    c.tailMs = limitToRange(c.tailMs, tailMsRange, usual.tailMs);
    c.gapMs = limitToRange(c.gapMs, gapMsRange, usual.gapMs);
    c.fadeMs = limitToRange(c.fadeMs, fadeMsRange, usual.fadeMs);
    return c;
}

} // namespace vorn
