/*
 * Works out a playback region's time span, widened on request by the head and tail times that the
 * document controller reports.
 */
#include "platform/ara/plugin/JuceAraModel.h"

namespace juce
{

Range<double> ARAPlaybackRegion::getTimeRange(IncludeHeadAndTail includeHeadAndTail) const
{
    auto start = getStartInPlaybackTime();
    auto end = getEndInPlaybackTime();
    // A region from 10 to 14 with head 0.5 and tail 2 gives 9.5 to 16. The start isn't clamped, so
    // it can fall below zero.
    if (includeHeadAndTail == IncludeHeadAndTail::yes)
    {
        start -= getHeadTime();
        end += getTailTime();
    }
    return {start, end};
}

double ARAPlaybackRegion::getHeadTime() const
{
    ARA::ARATimeDuration head = 0.0, tail = 0.0;
    getDocumentController()->getPlaybackRegionHeadAndTailTime(this, &head, &tail);
    return head;
}

double ARAPlaybackRegion::getTailTime() const
{
    ARA::ARATimeDuration head = 0.0, tail = 0.0;
    getDocumentController()->getPlaybackRegionHeadAndTailTime(this, &head, &tail);
    return tail;
}

} // namespace juce
