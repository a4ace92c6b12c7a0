/*
 * Holds the document lock around the host's changes to what the editor renderer and the editor
 * view keep. The renderer enters the lock in each `will` hook and leaves it in the matching `did`
 * hook, so the framework's change in between is covered; the two calls must come in pairs and on
 * one thread. The view gets a single call per change and holds a scoped lock for its length.
 */
#include "ara/VornEditorRoles.h"

// Each pair of hooks brackets one change of the renderer's lists, on the host's thread.

VornEditorRenderer::VornEditorRenderer(ARA::PlugIn::DocumentController* araController,
                                       juce::CriticalSection& documentLock)
    : juce::ARAEditorRenderer(araController), lock(documentLock)
{
}

void VornEditorRenderer::willAddPlaybackRegion(ARA::PlugIn::PlaybackRegion*) noexcept
{
    // A juce::CriticalSection may be entered again by the thread that holds it, so this also works
    // inside an edit cycle, where the controller's willBeginEditing has entered the same lock.
    lock.enter();
}

void VornEditorRenderer::didAddPlaybackRegion(ARA::PlugIn::PlaybackRegion*) noexcept
{
    lock.exit();
}

void VornEditorRenderer::willRemovePlaybackRegion(ARA::PlugIn::PlaybackRegion*) noexcept
{
    lock.enter();
}

void VornEditorRenderer::didRemovePlaybackRegion(ARA::PlugIn::PlaybackRegion*) noexcept
{
    lock.exit();
}

void VornEditorRenderer::willAddRegionSequence(ARA::PlugIn::RegionSequence*) noexcept
{
    lock.enter();
}

void VornEditorRenderer::didAddRegionSequence(ARA::PlugIn::RegionSequence*) noexcept
{
    lock.exit();
}

void VornEditorRenderer::willRemoveRegionSequence(ARA::PlugIn::RegionSequence*) noexcept
{
    lock.enter();
}

void VornEditorRenderer::didRemoveRegionSequence(ARA::PlugIn::RegionSequence*) noexcept
{
    lock.exit();
}

VornEditorView::VornEditorView(ARA::PlugIn::DocumentController* araController,
                               juce::CriticalSection& documentLock)
    : juce::ARAEditorView(araController), lock(documentLock)
{
}

void VornEditorView::notifySelection(ARA::SizedStructPtr<ARA::ARAViewSelection> selection) noexcept
{
    const juce::ScopedLock guard(lock);
    juce::ARAEditorView::notifySelection(selection);
}

void VornEditorView::notifyHideRegionSequences(ARA::ARASize count,
                                               const ARA::ARARegionSequenceRef sequences[]) noexcept
{
    const juce::ScopedLock guard(lock);
    juce::ARAEditorView::notifyHideRegionSequences(count, sequences);
}
