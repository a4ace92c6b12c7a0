#pragma once

#include "engine/Controls.h"

namespace vorn
{

// The values the editor's knob offers for one of the five number controls.
struct ControlRange
{
    float low;
    float high;
};

constexpr ControlRange thresholdDbRange{-70.0f, -10.0f};
constexpr ControlRange preRollMsRange{0.0f, 200.0f};
constexpr ControlRange tailMsRange{0.0f, 1000.0f};
constexpr ControlRange gapMsRange{20.0f, 2000.0f};
constexpr ControlRange fadeMsRange{1.0f, 50.0f};
// Its lowest value, one step below -60 dB, is "off": the cut parts are silent.
constexpr ControlRange depthDbRange{-61.0f, 0.0f};

// The gain of the cut parts at a depth: 0 when it is off.
float depthGain(float depthDb);

// The gain the cut parts keep of what was there: the depth's, or 0 when room tone takes their
// place (or would, for a recording that has none).
float cutGain(float depthDb, bool roomTone);

// A value that came from outside (a saved file, a project, the command line), brought into the
// range: the nearer end when it lies beyond, fallback when it is not a finite number. Taken as a
// double so that a value too large for a float is limited before it is narrowed.
float limitToRange(double value, ControlRange range, float fallback);

// Every number control limited to its range, a non-finite one replaced by its usual default.
Controls limitToRanges(const Controls& controls);

} // namespace vorn
