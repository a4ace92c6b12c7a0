#include "editor/ExportVersion.h"

namespace
{

bool sameControls(const vorn::Controls& a, const vorn::Controls& b)
{
    return a.thresholdDb == b.thresholdDb && a.preRollMs == b.preRollMs && a.tailMs == b.tailMs &&
           a.gapMs == b.gapMs && a.fadeMs == b.fadeMs && a.allSilences == b.allSilences &&
           a.trimOn == b.trimOn && a.slices == b.slices && a.depthDb == b.depthDb;
}

} // namespace

void ExportVersion::update(const VornDisplay& display)
{
    const std::weak_ptr<const vorn::Envelope> now = display.envelope;
    const auto sameEnvelope = !envelope.owner_before(now) && !now.owner_before(envelope) &&
                              (display.envelope == nullptr || !envelope.expired());
    if (seen && hasRegion == display.hasRegion && clipId == display.clipId &&
        regionStart == display.regionStart && regionEnd == display.regionEnd &&
        sampleRate == display.sampleRate && sameEnvelope &&
        sameControls(controls, display.controls))
        return;
    seen = true;
    hasRegion = display.hasRegion;
    clipId = display.clipId;
    regionStart = display.regionStart;
    regionEnd = display.regionEnd;
    sampleRate = display.sampleRate;
    envelope = now;
    controls = display.controls;
    ++count;
}
