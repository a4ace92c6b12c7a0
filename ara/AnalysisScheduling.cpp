// When the controller reads its sources, how clips' segments follow their controls, and when
// clips' suggested thresholds are found.
#include "ara/AnalysisJob.h"
#include "ara/RegionSamples.h"
#include "ara/VornAudioModification.h"
#include "ara/VornAudioSource.h"
#include "ara/VornPlaybackRegion.h"
#include "common/VornLog.h"
#include "engine/FindSegments.h"

#include <algorithm>
#include <vector>

namespace vornara
{

namespace
{

bool segmentsBehind(const VornAudioModification& modification, int controlsVersion,
                    int envelopeVersion)
{
    return controlsVersion != modification.seenControlsVersion ||
           envelopeVersion != modification.seenEnvelopeVersion;
}

bool suggestionBehind(const VornPlaybackRegion& region, SampleRange range, int envelopeVersion)
{
    return envelopeVersion != region.suggestionEnvelopeVersion ||
           range.start != region.suggestionStart || range.end != region.suggestionEnd;
}

} // namespace

void VornDocumentController::timerCallback()
{
    // Everything below reads the document, which the host may be changing on its own thread.
    const juce::ScopedTryLock document(documentLock);
    if (!document.isLocked())
        return;

    std::vector<VornAudioSource*> list;
    {
        const juce::ScopedLock lock(known->lock);
        list.assign(known->sources.begin(), known->sources.end());
    }
    ++tickCount;
    if (list.empty())
        return;

    const bool schedulingTick = tickCount % pacing.ticksPerSchedule == 0;
    for (auto* source : list)
    {
        if (schedulingTick && !editing && mayStartAnalysis(*source, clock()))
            startAnalysis(*source);
        updateSegments(*source);
    }
}

juce::uint32 VornDocumentController::retryDelayMs(int failedReads)
{
    constexpr juce::uint32 first = 1000, longest = 60000;
    return failedReads <= 0 ? 0 : std::min(longest, first << std::min(failedReads - 1, 6));
}

bool VornDocumentController::mayStartAnalysis(VornAudioSource& source, juce::uint32 now)
{
    const int failures = source.failedReads;
    if (failures != source.seenFailedReads)
    {
        source.seenFailedReads = failures;
        source.failureSeenMs = now;
    }
    return now - lastEditEndMs >= pacing.quietPeriodMs &&
           now - source.failureSeenMs >= retryDelayMs(failures) && source.needsReading &&
           !*source.reading && source.isSampleAccessEnabled() && source.getSampleCount() > 0 &&
           source.getChannelCount() > 0;
}

void VornDocumentController::startAnalysis(VornAudioSource& source)
{
    // Readers are made only in the host's calls; an export may hold the free ones for a moment.
    auto reader = source.readers->lend();
    if (!reader)
        return;
    source.needsReading = false;
    *source.reading = true;
    // A clip whose reads keep failing is retried quietly; its first failure is in the log.
    if (source.failedReads == 0)
        vornlog::write("reading '" + describe(&source));
    if (analysisPool == nullptr)
        analysisPool = std::make_unique<juce::ThreadPool>(1);
    analysisPool->addJob(
        new AnalysisJob(known, source, std::move(reader), allocator, probes.beforePublishing),
        true);
}

void VornDocumentController::updateSegments(VornAudioSource& source)
{
    // The version first: an envelope published in between is then newer than the version
    // recorded with the segments, and the next tick finds them again.
    const int envelopeVersion = source.envelopeVersion;
    if (probes.whileTakingAnalysis)
        probes.whileTakingAnalysis();
    // Most ticks find nothing to do: they leave the clip's data lock alone, as a renderer that
    // finds it taken plays its block without the copy in memory and the room tone.
    if (!segmentsOrSuggestionsBehind(source, envelopeVersion))
        return;
    const auto envelope = source.copyEnvelope();
    if (envelope == nullptr)
        return;
    for (auto* modification : source.getAudioModifications<VornAudioModification>())
    {
        const int controlsVersion = modification->controlsVersion;
        if (!segmentsBehind(*modification, controlsVersion, envelopeVersion))
            continue;

        // No lock is held while the segments are found.
        std::shared_ptr<const std::vector<vorn::Segment>> fresh =
            std::make_shared<const std::vector<vorn::Segment>>(
                vorn::findSegments(*envelope, vorn::toSettings(modification->getControls())));
        modification->replaceSegments(std::move(fresh));
        modification->seenControlsVersion = controlsVersion;
        modification->seenEnvelopeVersion = envelopeVersion;
    }
    updateSuggestions(source, *envelope, envelopeVersion);
}

bool VornDocumentController::segmentsOrSuggestionsBehind(VornAudioSource& source,
                                                         int envelopeVersion)
{
    for (auto* modification : source.getAudioModifications<VornAudioModification>())
    {
        if (segmentsBehind(*modification, modification->controlsVersion, envelopeVersion))
            return true;
        for (auto* region : modification->getPlaybackRegions<VornPlaybackRegion>())
            if (suggestionBehind(*region, sourceSamplesOf(*region, source.getSampleRate()),
                                 envelopeVersion))
                return true;
    }
    return false;
}

void VornDocumentController::updateSuggestions(VornAudioSource& source,
                                               const vorn::Envelope& envelope, int envelopeVersion)
{
    for (auto* modification : source.getAudioModifications())
        for (auto* region : modification->getPlaybackRegions<VornPlaybackRegion>())
        {
            const auto range = sourceSamplesOf(*region, source.getSampleRate());
            if (!suggestionBehind(*region, range, envelopeVersion))
                continue;
            region->suggestion = vorn::suggestThreshold(envelope, range.start, range.end);
            region->suggestionEnvelopeVersion = envelopeVersion;
            region->suggestionStart = range.start;
            region->suggestionEnd = range.end;
        }
}

} // namespace vornara
