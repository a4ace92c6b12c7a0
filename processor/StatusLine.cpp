// One line per instance in the log, written whenever the instance's situation changes: what
// support reads to learn why a clip does not trim or the editor says "not connected".
#include "ara/VornAudioModification.h"
#include "ara/VornAudioSource.h"
#include "ara/VornPlaybackRenderer.h"
#include "common/VornLog.h"
#include "processor/PluginProcessor.h"

namespace
{

const char* yesNo(bool value)
{
    return value ? "yes" : "no";
}

// The selection count comes from the host's view and the rest from the display snapshot, so the
// two can differ: selected=0 may stand beside a named clip.
juce::String editorPart(const VornDisplay& display, int selected)
{
    juce::String part = " selected=" + juce::String(selected) + " showing=";
    if (display.hasRegion)
    {
        part << "'" << display.name << "'"
             << (display.envelope != nullptr ? " analysed" : " reading");
        // Left out while there are no segments at all, so a missing count differs from segments=0,
        // an empty list. The count covers the whole source, not just the displayed clip.
        if (display.segments != nullptr)
            part << " segments=" << juce::String(static_cast<int>(display.segments->size()));
    }
    else
    {
        part << "nothing";
    }
    const auto& playhead = display.playhead;
    // Only the playhead's state is given. Its seconds would change at every tick during playback,
    // and logStateIfChanged() would then write a line each time.
    return part + " playhead=" +
           (playhead.recent  ? "live"
            : playhead.known ? "last position"
                             : "none");
}

juce::String regionPart(const juce::ARAPlaybackRegion& region)
{
    auto* modification = region.getAudioModification<VornAudioModification>();
    auto* source = modification->getAudioSource<VornAudioSource>();
    const auto segments = modification->copySegments();
    // -1 stands for no segment list yet, 0 for a list that is empty.
    return juce::String(" | access=") + (source->isSampleAccessEnabled() ? "on" : "off") +
           " analysed=" + yesNo(source->isAnalysed()) + " segments=" +
           juce::String(segments != nullptr ? static_cast<int>(segments->size()) : -1);
}

} // namespace

void VornProcessor::timerCallback()
{
    applyPendingControls();
    logStateIfChanged();
    // Read once, so that the test, the remembered value and the message agree even if the counter
    // moves meanwhile. The message gives the running total, not the increase.
    const juce::int64 incomplete = incompleteOfflineBlocks;
    if (incomplete != loggedIncompleteOfflineBlocks)
    {
        loggedIncompleteOfflineBlocks = incomplete;
        vornlog::write("an offline render could not read every sample of a clip: " +
                       juce::String(incomplete) + " incomplete blocks so far");
    }
}

void VornProcessor::logStateIfChanged()
{
    // The clips and their sources are the host's to change on its own thread: not now.
    const juce::ScopedTryLock document(documentLock());
    // lastStatus stays as it was, so a change missed here is still noticed at a later tick.
    if (!document.isLocked())
        return;

    const auto regions = allRegions();
    auto* view = isBoundToHost() ? getEditorView() : nullptr;

    juce::String line = juce::String("bound=") + yesNo(isBoundToHost()) + " roles=";
    if (isBoundToHost() && getPlaybackRenderer() != nullptr)
        line << "audio ";
    if (view != nullptr)
        line << "window";
    line << " regions=" << juce::String(static_cast<int>(regions.size()));

    if (view != nullptr)
        line << editorPart(getDisplay(),
                           static_cast<int>(view->getViewSelection().getPlaybackRegions().size()));

    for (const auto* region : regions)
        line << regionPart(*region);

    // The block count is reduced to two words for the same reason: the number itself would make
    // each line new.
    if (auto* renderer = isBoundToHost() ? getPlaybackRenderer<VornPlaybackRenderer>() : nullptr)
        line << " | audio blocks=" << (renderer->blockCount > 0 ? "arriving" : "none yet")
             << " playing=" << yesNo(renderer->playing);

    // The whole text is compared, so a change in any one part writes the full line again.
    if (line != lastStatus)
    {
        lastStatus = line;
        vornlog::write(line);
    }
}
