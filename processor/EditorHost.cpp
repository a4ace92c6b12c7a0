// The editor's view of the processor: the displayed clip, its controls and the playhead.
#include "ara/RegionSamples.h"
#include "ara/VornAudioModification.h"
#include "ara/VornAudioSource.h"
#include "ara/VornDocumentController.h"
#include "ara/VornPlaybackRegion.h"
#include "common/VornDefaults.h"
#include "processor/PluginProcessor.h"

#include <algorithm>

namespace
{

vornara::VornDocumentController* controllerOf(const juce::ARAPlaybackRegion& region)
{
    return juce::ARADocumentControllerSpecialisation::getSpecialisedDocumentController<
        vornara::VornDocumentController>(region.getDocumentController());
}

juce::String utf8(const char* text)
{
    // A missing name becomes an empty string, so callers need only one test before they fall back
    // to another name.
    return text != nullptr ? juce::String::fromUTF8(text) : juce::String();
}

} // namespace

bool VornProcessor::isBoundToHost() const
{
    // Set after the binding is complete, unlike the framework's own flag.
    return bound;
}

juce::CriticalSection& VornProcessor::documentLock() const
{
    // Callers can try the returned lock without asking first whether the instance is bound.
    auto* controller = boundController.load();
    return controller != nullptr ? controller->getDocumentLock() : unboundLock;
}

bool VornProcessor::isDarkMode() const
{
    return theme.isDark();
}

void VornProcessor::setDarkMode(bool dark)
{
    theme.setDark(dark);
}

VornDisplay VornProcessor::getDisplay() const
{
    // The pending changes are applied to this copy and not to lastDisplay, so the next call starts
    // from the clip's own values and no change counts twice.
    auto display = displayedClip();
    // Changes still to reach a clip show at once, as they will be.
    for (const auto& pending : pendingChanges)
        if (pending.clipId == display.clipId)
            pending.change(display.controls);
    return display;
}

// Builds the display under the document lock and keeps it in lastDisplay, which answers whenever
// the lock is taken. The envelope and the room tone text are carried over from there while the
// clip, its source and the analysis version are unchanged.
VornDisplay VornProcessor::displayedClip() const
{
    const juce::ScopedTryLock document(documentLock());
    if (!document.isLocked())
        return lastDisplay;

    VornDisplay display;
    auto* region = findDisplayedRegion();
    if (region == nullptr)
    {
        // With no clip the instance's own controls are shown. A change sent back with an empty
        // clipId goes to these same controls in applyChange().
        display.controls = controls;
        lastDisplay = display;
        return display;
    }

    auto* modification = region->getAudioModification<VornAudioModification>();
    auto* source = modification->getAudioSource<VornAudioSource>();
    display.hasRegion = true;
    display.sampleRate = source->getSampleRate();
    const auto range = vornara::sourceSamplesOf(*region, display.sampleRate);
    display.regionStart = range.start;
    display.regionEnd = range.end;
    display.clipId = clipIdOf(*modification);
    // The renderers only try the clip's data lock: an editor refreshing many times a second
    // takes it only for a clip or an analysis it has not shown yet.
    const int envelopeVersion = source->envelopeVersion;
    if (lastDisplay.hasRegion && display.clipId == lastDisplay.clipId && source == shownSource &&
        envelopeVersion == shownEnvelopeVersion)
    {
        display.envelope = lastDisplay.envelope;
        display.roomToneMissing = lastDisplay.roomToneMissing;
    }
    else
    {
        display.envelope = source->copyEnvelope();
        if (display.envelope != nullptr)
            display.roomToneMissing = vorn::describe(source->copyRoomToneMissing());
        shownSource = source;
        // The version was read before the envelope was copied. If the analysis changes in between,
        // the older number is remembered, and the next display sees a difference and copies again.
        shownEnvelopeVersion = envelopeVersion;
    }
    display.segments = modification->copySegments();
    display.controls = modification->getControls();
    // This tries the document lock again while it is already held here, which succeeds because a
    // juce::CriticalSection can be re-entered by its own thread.
    display.playhead = playheadNow();
    if (const auto* clip = dynamic_cast<const VornPlaybackRegion*>(region))
        display.suggestion = clip->suggestion;

    display.name = utf8(region->getName());
    if (display.name.isEmpty())
        display.name = utf8(source->getName());
    // A whole set still waiting replaces the clip's controls first; getDisplay() then adds the
    // single changes on top, the same order in which applyPendingControls() applies them.
    if (controlsPending)
        display.controls = controls;
    lastDisplay = display;
    return display;
}

vorn::Controls VornProcessor::getControls() const
{
    if (controlsPending || !pendingChanges.empty())
        return getDisplay().controls; // set, and not yet in the clip
    const juce::ScopedTryLock document(documentLock());
    if (!document.isLocked())
        return lastDisplay.controls;
    if (auto* region = findDisplayedRegion())
        return region->getAudioModification<VornAudioModification>()->getControls();
    return controls;
}

void VornProcessor::setControls(const vorn::Controls& newControls)
{
    // Stored and flagged before the attempt: if the lock is taken, the flag stays set and a later
    // call of applyPendingControls() delivers the controls. The defaults are saved either way.
    controls = newControls;
    controlsPending = true;
    applyPendingControls();
    vorndefaults::save(newControls);
}

void VornProcessor::changeControl(const juce::String& clipId, const ControlChange& change)
{
    // Queued even when the lock is free, so a change cannot overtake earlier ones still waiting.
    pendingChanges.push_back({clipId, change});
    applyPendingControls();
}

void VornProcessor::applyChange(const juce::String& clipId, const ControlChange& change)
{
    // An empty clipId means the instance's own controls. A clipId that no longer names a clip
    // drops the change instead of letting it land on those controls.
    auto* clip = clipId.isEmpty() ? nullptr : findClip(clipId);
    if (clipId.isNotEmpty() && clip == nullptr)
        return;
    // The change edits the target's current values, so settings it does not touch keep what they
    // had, even if they moved after the change was queued.
    auto changed = clip != nullptr ? clip->getControls() : controls;
    change(changed);
    if (clip != nullptr)
        clip->setControls(changed);
    // A clip's new controls also become the instance's own and the saved defaults.
    controls = changed;
    vorndefaults::save(changed);
}

void VornProcessor::applyPendingControls()
{
    const juce::ScopedTryLock document(documentLock());
    if (!document.isLocked())
        return;
    if (controlsPending)
    {
        // Cleared even when no clip is displayed: `controls` is then itself what the editor shows,
        // and nothing is left to deliver.
        controlsPending = false;
        if (auto* region = findDisplayedRegion())
            region->getAudioModification<VornAudioModification>()->setControls(controls);
    }
    // The list is taken out before the loop, so a change queued while these are applied goes into
    // the emptied list and cannot disturb the iteration.
    const auto changes = std::move(pendingChanges);
    pendingChanges.clear();
    for (const auto& pending : changes)
        applyChange(pending.clipId, pending.change);
}

void VornProcessor::seekTo(double seconds)
{
    const juce::ScopedTryLock document(documentLock());
    if (!document.isLocked())
        return; // the host is busy with the document; the next click seeks
    auto* region = findDisplayedRegion();
    if (region == nullptr || controllerOf(*region) == nullptr)
        return;
    // Seconds count from the clip's start: 2.5 in a clip that starts at 10 s asks the host for
    // 12.5 s.
    if (auto* playback = region->getDocumentController()->getHostPlaybackController())
        playback->requestSetPlaybackPosition(region->getStartInPlaybackTime() + seconds);
}

VornPlayhead VornProcessor::playheadNow() const
{
    const juce::ScopedTryLock document(documentLock());
    if (!document.isLocked())
        return lastDisplay.playhead;
    VornPlayhead playhead;
    auto* region = findDisplayedRegion();
    if (region == nullptr)
        return playhead;
    auto* controller = controllerOf(*region);
    if (controller == nullptr)
        return playhead;

    // Without a reported rate the position stays 0 and `known` is not set here, so `seconds` then
    // says nothing about the playhead.
    double position = 0.0;
    const double rate = controller->playheadSampleRate;
    if (rate > 0.0)
    {
        playhead.known = true;
        position = static_cast<double>(controller->playheadSamples.load()) / rate;
        const juce::uint32 reportMs = controller->playheadReportMs;
        // Unsigned subtraction survives the counter's wrap: a report at 4294967290 read at 4 is 10
        // ms old.
        const juce::uint32 elapsed = clock() - reportMs;
        // A report 700 ms old or older still gives the position, but no longer counts as recent or
        // playing, and the position is not advanced.
        if (elapsed < 700)
        {
            playhead.recent = true;
            if (controller->playheadPlaying)
            {
                playhead.playing = true;
                // Advance smoothly between reports, but never far past the last one.
                const juce::uint32 sinceReport = clock() - reportMs;
                // 40 ms after a report adds 0.04 s; 500 ms after it adds only 0.1 s.
                position += std::min(sinceReport * 0.001, 0.1);
            }
        }
    }
    // Negative while the playhead is before the clip. Sample 480000 at 48000 Hz is 10 s, which is
    // 6 s into a clip that starts at 4 s.
    playhead.seconds = position - region->getStartInPlaybackTime();
    return playhead;
}
