#include "ara/VornDocumentController.h"

#include "ara/VornAudioModification.h"
#include "ara/VornAudioSource.h"
#include "ara/VornEditorRoles.h"
#include "ara/VornPlaybackRegion.h"
#include "ara/VornPlaybackRenderer.h"
#include "common/VornDefaults.h"
#include "common/VornLog.h"

namespace vornara
{

VornDocumentController::VornDocumentController(
    const ARA::PlugIn::PlugInEntry* entry, const ARA::ARADocumentControllerHostInstance* instance)
    : juce::ARADocumentControllerSpecialisation(entry, instance), lastEditEndMs(clock())
{
    vornlog::write("document controller created");
    timer.start(100);
}

VornDocumentController::~VornDocumentController()
{
    // The host may destroy the controller on its thread while a tick runs on the timer's.
    timer.stop();
    {
        const juce::ScopedLock lock(known->lock);
        known->sources.clear();
    }
    // A job stops before its next block once asked; one still in a host read may never.
    const auto patienceMs = gaveUpOnRead ? 0 : static_cast<int>(readPatienceMs);
    if (analysisPool != nullptr && !analysisPool->removeAllJobs(true, patienceMs))
    {
        vornlog::write("gave up waiting for the analysis to stop; it ends on its own");
        // Destroying the pool would wait for its thread, or kill it in the host's read.
        static_cast<void>(analysisPool.release());
    }
}

void VornDocumentController::setClock(std::function<juce::uint32()> newClock)
{
    clock = std::move(newClock);
    lastEditEndMs = clock();
}

void VornDocumentController::willBeginEditing(juce::ARADocument*)
{
    documentLock.enter();
    editing = true;
    readsDeadlineMs.reset();
    gaveUpOnRead = false;
    processingLock.enterWrite();
}

void VornDocumentController::didEndEditing(juce::ARADocument*)
{
    // Sources made, changed or given new samples in this cycle get their readers now.
    supplyReaders(nullptr);
    processingLock.exitWrite();
    lastEditEndMs = clock();
    editing = false;
    documentLock.exit();
}

std::vector<VornPlaybackRenderer*> VornDocumentController::playbackRenderers()
{
    std::vector<VornPlaybackRenderer*> ours;
    for (auto* renderer : getDocumentController()->getPlaybackRenderers())
        if (auto* own = dynamic_cast<VornPlaybackRenderer*>(renderer))
            ours.push_back(own);
    return ours;
}

int VornDocumentController::readersForRenderers(const VornAudioSource& source)
{
    // A host gives every track's clips to its own renderer, often only after this call: each
    // track that plays the source may soon want a read-ahead and a direct reader of it.
    std::set<const void*> tracks;
    for (auto* modification : source.getAudioModifications())
        for (auto* region : modification->getPlaybackRegions())
            tracks.insert(region->getRegionSequence());
    int playing = 0, holding = 0;
    for (auto* renderer : playbackRenderers())
        if (renderer->hasReaderOf(&source))
            ++holding;
        else if (renderer->playsSource(&source))
            ++playing;
    const int wanting = std::max(static_cast<int>(tracks.size()) - holding, playing);
    return 2 * std::max(wanting, 0);
}

void VornDocumentController::supplyReaders(VornAudioSource* only)
{
    std::vector<VornAudioSource*> supplied;
    if (only != nullptr)
        supplied.push_back(only);
    else
        supplied.assign(known->sources.begin(), known->sources.end());
    const auto refill = [&]
    {
        for (auto* source : supplied)
            source->readers->refill(*source, readersForRenderers(*source));
    };
    refill();
    for (auto* renderer : playbackRenderers())
        renderer->createMissingReaders();
    // What the renderers took is made again for the next ones.
    refill();
}

void VornDocumentController::dropRenderersReaders(VornAudioSource& source)
{
    for (auto* renderer : playbackRenderers())
        renderer->dropReader(&source);
}

void VornDocumentController::renewReaders(VornAudioSource& source)
{
    dropRenderersReaders(source);
    supplyReaders(&source);
}

juce::ARAPlaybackRenderer* VornDocumentController::doCreatePlaybackRenderer()
{
    return new VornPlaybackRenderer(getDocumentController(), *this);
}

juce::ARAEditorRenderer* VornDocumentController::doCreateEditorRenderer()
{
    return new VornEditorRenderer(getDocumentController(), documentLock);
}

juce::ARAEditorView* VornDocumentController::doCreateEditorView()
{
    return new VornEditorView(getDocumentController(), documentLock);
}

juce::ARAAudioSource*
VornDocumentController::doCreateAudioSource(juce::ARADocument* document,
                                            ARA::ARAAudioSourceHostRef hostRef)
{
    auto* source = new VornAudioSource(document, hostRef);
    vornlog::write("host created an audio source");
    const juce::ScopedLock lock(known->lock);
    known->sources.insert(source);
    return source;
}

juce::ARAAudioModification* VornDocumentController::doCreateAudioModification(
    juce::ARAAudioSource* source, ARA::ARAAudioModificationHostRef hostRef,
    const juce::ARAAudioModification* modificationToClone)
{
    auto* modification = new VornAudioModification(source, hostRef, modificationToClone);
    const auto* original = dynamic_cast<const VornAudioModification*>(modificationToClone);
    modification->setControls(original != nullptr ? original->getControls() : vorndefaults::load());
    return modification;
}

juce::ARAPlaybackRegion*
VornDocumentController::doCreatePlaybackRegion(juce::ARAAudioModification* modification,
                                               ARA::ARAPlaybackRegionHostRef hostRef)
{
    return new VornPlaybackRegion(modification, hostRef);
}

void VornDocumentController::willEnableAudioSourceSamplesAccess(juce::ARAAudioSource* source,
                                                                bool enable)
{
    documentLock.enter();
    // Outside an edit cycle the call waits as a cycle of its own.
    if (!editing)
        readsDeadlineMs.reset();
    // The host may take its readers back only once every read in progress has ended.
    if (!enable)
    {
        auto* ours = static_cast<VornAudioSource*>(source);
        dropRenderersReaders(*ours);
        noteReadsEnded(ours->readers->disconnect(readDeadline()), source);
    }
}

void VornDocumentController::didEnableAudioSourceSamplesAccess(juce::ARAAudioSource* source,
                                                               bool enable)
{
    vornlog::write(juce::String("host ") + (enable ? "enabled" : "disabled") +
                   " sample access for '" + describe(source) + "'");
    auto* ours = static_cast<VornAudioSource*>(source);
    if (enable)
    {
        markForReading(*ours);
        // A read-ahead kept from before would keep the silence it read while access was off.
        renewReaders(*ours);
    }
    documentLock.exit();
}

void VornDocumentController::willUpdateAudioSourceProperties(
    juce::ARAAudioSource* source, juce::ARAAudioSource::PropertiesPtr newProperties)
{
    // Readers of the old shape must go; the host changes it only while access is off.
    if (source->getSampleCount() != newProperties->sampleCount ||
        source->getSampleRate() != newProperties->sampleRate ||
        source->getChannelCount() != newProperties->channelCount)
        noteReadsEnded(static_cast<VornAudioSource*>(source)->readers->retire(readDeadline()),
                       source);
}

void VornDocumentController::didUpdateAudioSourceProperties(juce::ARAAudioSource* source)
{
    auto* ours = static_cast<VornAudioSource*>(source);
    supplyReaders(ours);
}

void VornDocumentController::doUpdateAudioSourceContent(juce::ARAAudioSource* source,
                                                        juce::ARAContentUpdateScopes scopes)
{
    if (!scopes.affectSamples())
        return;
    vornlog::write("audio changed in '" + describe(source) + "'");
    auto* ours = static_cast<VornAudioSource*>(source);
    {
        // Under the lock an analysis publishes with, so that a read of old samples cannot.
        const juce::ScopedLock lock(known->lock);
        ours->forgetSamples();
    }
    markForReading(*ours);
    // Read-aheads hold old samples; new ones read the new.
    renewReaders(*ours);
}

void VornDocumentController::markForReading(VornAudioSource& source)
{
    // What the host did may well have cured earlier failures: no waiting for this read.
    source.failedReads = 0;
    source.needsReading = true;
}

void VornDocumentController::willDestroyAudioSource(juce::ARAAudioSource* source)
{
    auto* ours = static_cast<VornAudioSource*>(source);
    {
        const juce::ScopedLock lock(known->lock);
        known->sources.erase(ours);
    }
    // An analysis or a renderer still holding a reader keeps only its empty shell.
    noteReadsEnded(ours->readers->close(readDeadline()), source);
}

juce::uint32 VornDocumentController::readDeadline()
{
    if (!readsDeadlineMs.has_value())
        readsDeadlineMs = juce::Time::getMillisecondCounter() + readPatienceMs;
    return *readsDeadlineMs;
}

void VornDocumentController::noteReadsEnded(bool ended, const juce::ARAAudioSource* source)
{
    if (ended)
        return;
    gaveUpOnRead = true;
    vornlog::write("gave up on a host read of '" + describe(source) + "' after " +
                   juce::String(readPatienceMs) + " ms; its reader is left to it");
}

RenderingLock::ScopedTryRead VornDocumentController::getProcessingLock(int reader)
{
    return RenderingLock::ScopedTryRead(processingLock, reader);
}

void VornDocumentController::reportPlayhead(long long timeInSamples, double sampleRate,
                                            bool isPlaying)
{
    playheadSamples = timeInSamples;
    playheadSampleRate = sampleRate;
    playheadPlaying = isPlaying;
    playheadReportMs = juce::Time::getMillisecondCounter();
}

void VornDocumentController::reportRegion(const void* region)
{
    reportedRegion = region;
}

juce::String VornDocumentController::describe(const juce::ARAAudioSource* source)
{
    const char* name = source->getName();
    const auto shown = name != nullptr ? juce::String::fromUTF8(name) : juce::String("(unnamed)");
    return shown + "', " + juce::String(source->getSampleRate()) + " Hz, " +
           juce::String(source->getChannelCount()) + " ch, " +
           juce::String(source->getSampleCount()) + " samples, access " +
           (source->isSampleAccessEnabled() ? "on" : "off");
}

} // namespace vornara
