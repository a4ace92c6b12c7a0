/*
 * Compares each display with the state kept from the last one and counts up once if anything
 * differs.
 */
#include "editor/ExportVersion.h"

void ExportVersion::update(const VornDisplay& display)
{
    const std::weak_ptr<const vorn::Envelope> now = display.envelope;
    // Neither pointer ordering before the other means one shared owner, or none on both sides.
    const auto sameEnvelope = !envelope.owner_before(now) && !now.owner_before(envelope) &&
                              (display.envelope == nullptr || !envelope.expired());
    // Until seen is set, even a display equal to the defaults counts.
    if (seen && hasRegion == display.hasRegion && clipId == display.clipId &&
        regionStart == display.regionStart && regionEnd == display.regionEnd &&
        sampleRate == display.sampleRate && sameEnvelope &&
        vorn::sameControls(controls, display.controls))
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
