// When the controller reads its sources, and how clips' segments follow their controls.
#include "ara/AnalysisJob.h"
#include "ara/VornAudioModification.h"
#include "ara/VornAudioSource.h"
#include "common/VornLog.h"
#include "engine/FindSegments.h"

#include <vector>

namespace vornara
{

void VornDocumentController::timerCallback()
{
    std::vector<VornAudioSource*> list;
    {
        const juce::ScopedLock lock(sourcesLock);
        list.assign(sources.begin(), sources.end());
    }
    ++tickCount;
    if (list.empty())
        return;

    const bool schedulingTick = tickCount % pacing.ticksPerSchedule == 0;
    for (auto* source : list)
    {
        if (schedulingTick && !editing)
        {
            const juce::uint32 sinceEdit = clock() - lastEditEndMs;
            if (sinceEdit >= pacing.quietPeriodMs && source->needsReading && !*source->reading &&
                source->isSampleAccessEnabled() && source->getSampleCount() > 0 &&
                source->getChannelCount() > 0)
                startAnalysis(*source);
        }
        updateSegments(*source);
    }
}

void VornDocumentController::startAnalysis(VornAudioSource& source)
{
    source.needsReading = false;
    *source.reading = true;
    vornlog::write("reading '" + describe(&source));
    analysisPool.addJob(new AnalysisJob(*this, source), true);
}

void VornDocumentController::updateSegments(VornAudioSource& source)
{
    const auto envelope = source.copyEnvelope();
    if (envelope == nullptr)
        return;

    const int envelopeVersion = source.envelopeVersion;
    for (auto* modification : source.getAudioModifications<VornAudioModification>())
    {
        const int controlsVersion = modification->controlsVersion;
        if (controlsVersion == modification->seenControlsVersion &&
            envelopeVersion == modification->seenEnvelopeVersion)
            continue;

        // No lock is held while the segments are found.
        std::shared_ptr<const std::vector<vorn::Segment>> fresh =
            std::make_shared<const std::vector<vorn::Segment>>(
                vorn::findSegments(*envelope, vorn::toSettings(modification->getControls())));
        {
            const juce::SpinLock::ScopedLockType lock(modification->segmentsLock);
            std::swap(modification->segments, fresh);
        }
        modification->retiredSegments = std::move(fresh);
        modification->seenControlsVersion = controlsVersion;
        modification->seenEnvelopeVersion = envelopeVersion;
    }
}

} // namespace vornara
