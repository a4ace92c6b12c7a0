// Which clip the editor shows.
#include "ara/VornAudioModification.h"
#include "ara/VornDocumentController.h"
#include "processor/PluginProcessor.h"

// Unbound gives an empty list. The editor renderer is asked only when the playback renderer is
// absent or has no clips, so the two lists are never merged.
std::vector<juce::ARAPlaybackRegion*> VornProcessor::allRegions() const
{
    std::vector<juce::ARAPlaybackRegion*> regions;
    if (!isBoundToHost())
        return regions;
    if (auto* renderer = getPlaybackRenderer())
        regions = renderer->getPlaybackRegions<juce::ARAPlaybackRegion>();
    if (regions.empty())
        if (auto* renderer = getEditorRenderer())
            regions = renderer->getPlaybackRegions<juce::ARAPlaybackRegion>();
    return regions;
}

// Works through its sources in order and returns from the first that has a clip, so a selection
// hides the rest. Null is an ordinary answer that callers have to check for.
juce::ARAPlaybackRegion* VornProcessor::findDisplayedRegion() const
{
    if (!isBoundToHost())
        return nullptr;

    auto* view = getEditorView();
    if (view != nullptr)
    {
        const auto& selected =
            view->getViewSelection().getPlaybackRegions<juce::ARAPlaybackRegion>();
        if (!selected.empty())
            return selected.front();
    }

    const auto own = allRegions();
    if (!own.empty())
        return own.front();
    // The document is reached through the view's controller, so without a view the search ends
    // here.
    if (view == nullptr)
        return nullptr;

    // Neither a selection nor clips of our own: the clip the document is playing.
    auto* controller = juce::ARADocumentControllerSpecialisation::getSpecialisedDocumentController<
        vornara::VornDocumentController>(view->getDocumentController());
    auto* document = controller != nullptr ? controller->getDocument() : nullptr;
    if (document == nullptr)
        return nullptr; // the host has destroyed the document before this instance
    std::vector<juce::ARAPlaybackRegion*> everywhere;
    for (auto* source : document->getAudioSources())
        for (auto* modification : source->getAudioModifications())
            for (auto* region : modification->getPlaybackRegions())
                everywhere.push_back(region);
    if (everywhere.empty())
        return nullptr;

    // Compared by address only and not dereferenced here: a reported region that is no longer in
    // the document matches nothing, and the document's first clip is shown instead.
    const void* reported = controller->reportedRegion;
    for (auto* region : everywhere)
        if (region == reported)
            return region;
    return everywhere.front();
}

VornAudioModification* VornProcessor::findClip(const juce::String& clipId) const
{
    // Null while unbound, and also when the instance was bound to a controller of another type; no
    // clip is found then.
    auto* controller = boundController.load();
    auto* document = controller != nullptr ? controller->getDocument() : nullptr;
    if (document == nullptr)
        return nullptr;
    for (auto* source : document->getAudioSources())
        for (auto* modification : source->getAudioModifications<VornAudioModification>())
            if (clipId == clipIdOf(*modification))
                return modification;
    return nullptr;
}

juce::String VornProcessor::clipIdOf(const VornAudioModification& modification)
{
    // The line break keeps the two IDs apart: "a" with "bc" and "ab" with "c" would otherwise both
    // read "abc".
    return juce::String::fromUTF8(modification.getAudioSource()->getPersistentID().c_str()) + "\n" +
           juce::String::fromUTF8(modification.getPersistentID().c_str());
}
