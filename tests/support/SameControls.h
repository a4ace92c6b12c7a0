#pragma once

#include "engine/Controls.h"

namespace vorntest
{

// All values equal, bit for bit where they are numbers.
inline bool sameControls(const vorn::Controls& a, const vorn::Controls& b)
{
    return a.thresholdDb == b.thresholdDb && a.preRollMs == b.preRollMs && a.tailMs == b.tailMs &&
           a.gapMs == b.gapMs && a.fadeMs == b.fadeMs && a.allSilences == b.allSilences &&
           a.trimOn == b.trimOn && a.slices == b.slices && a.depthDb == b.depthDb;
}

} // namespace vorntest
