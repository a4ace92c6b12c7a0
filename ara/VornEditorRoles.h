/*
 * Adds locking, and no other state, to two of JUCE's ARA editor classes. The renderer's list
 * changes fall between two hooks, so it overrides both halves of each pair; the view's changes
 * happen inside one call, which it overrides and wraps.
 */
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

// The framework's editor renderer and editor view, holding the document lock while the host
// changes the clips they hold or the selection, which the editor and the status line read from
// their timers (VornDocumentController::getDocumentLock()).
class VornEditorRenderer : public juce::ARAEditorRenderer
{
public:
    VornEditorRenderer(ARA::PlugIn::DocumentController* araController,
                       juce::CriticalSection& documentLock);

protected:
    void willAddPlaybackRegion(ARA::PlugIn::PlaybackRegion* region) noexcept override;
    void didAddPlaybackRegion(ARA::PlugIn::PlaybackRegion* region) noexcept override;
    void willRemovePlaybackRegion(ARA::PlugIn::PlaybackRegion* region) noexcept override;
    void didRemovePlaybackRegion(ARA::PlugIn::PlaybackRegion* region) noexcept override;
    void willAddRegionSequence(ARA::PlugIn::RegionSequence* sequence) noexcept override;
    void didAddRegionSequence(ARA::PlugIn::RegionSequence* sequence) noexcept override;
    void willRemoveRegionSequence(ARA::PlugIn::RegionSequence* sequence) noexcept override;
    void didRemoveRegionSequence(ARA::PlugIn::RegionSequence* sequence) noexcept override;

private:
    // The controller's own documentLock, passed in when it creates this object, so it must outlive
    // the renderer. A separate lock here would not keep out the timers, which try the
    // controller's.
    juce::CriticalSection& lock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VornEditorRenderer)
};

class VornEditorView : public juce::ARAEditorView
{
public:
    VornEditorView(ARA::PlugIn::DocumentController* araController,
                   juce::CriticalSection& documentLock);

    void notifySelection(ARA::SizedStructPtr<ARA::ARAViewSelection> selection) noexcept override;
    void notifyHideRegionSequences(ARA::ARASize count,
                                   const ARA::ARARegionSequenceRef sequences[]) noexcept override;

private:
    // The same lock as the renderer's: a thread that holds it sees clips and selection that belong
    // together.
    juce::CriticalSection& lock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VornEditorView)
};
