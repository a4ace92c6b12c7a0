#include "platform/ara/host/Instance.h"

#include "platform/ara/host/Document.h"
#include "platform/ara/host/Misuse.h"

#include <algorithm>

namespace arahost
{

namespace
{
bool contains(const std::vector<int>& ids, int id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

void erase(std::vector<int>& ids, int id)
{
    ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
}
} // namespace

Instance::Instance(Document& doc, const ARA::ARAPlugInExtensionInstance& extension) : document(doc)
{
    if (extension.playbackRendererInterface != nullptr)
        playbackRenderer.emplace(&extension);
    if (extension.editorRendererInterface != nullptr)
        editorRenderer.emplace(&extension);
    if (extension.editorViewInterface != nullptr)
        editorView.emplace(&extension);
}

bool Instance::usable(bool hasRole) const
{
    if (released)
        reportMisuse("plug-in instance used after it was released");
    else if (!hasRole)
        reportMisuse("plug-in instance has no such role");
    return !released && hasRole;
}

void Instance::addToPlaybackRenderer(Region region)
{
    const auto ref = document.plugInRef(region);
    if (!usable(hasPlaybackRenderer()) || ref == nullptr)
        return;
    if (contains(playbackRegions, region.id))
    {
        reportMisuse("playback region assigned twice");
        return;
    }
    playbackRenderer->addPlaybackRegion(ref);
    playbackRegions.push_back(region.id);
}

void Instance::removeFromPlaybackRenderer(Region region)
{
    const auto ref = document.plugInRef(region);
    if (!usable(hasPlaybackRenderer()) || ref == nullptr)
        return;
    if (!contains(playbackRegions, region.id))
    {
        reportMisuse("playback region removed that was not assigned");
        return;
    }
    playbackRenderer->removePlaybackRegion(ref);
    erase(playbackRegions, region.id);
}

void Instance::addToEditorRenderer(Region region)
{
    const auto ref = document.plugInRef(region);
    if (!usable(hasEditorRenderer()) || ref == nullptr)
        return;
    if (contains(editorRegions, region.id))
    {
        reportMisuse("playback region assigned twice");
        return;
    }
    editorRenderer->addPlaybackRegion(ref);
    editorRegions.push_back(region.id);
}

void Instance::removeFromEditorRenderer(Region region)
{
    const auto ref = document.plugInRef(region);
    if (!usable(hasEditorRenderer()) || ref == nullptr)
        return;
    if (!contains(editorRegions, region.id))
    {
        reportMisuse("playback region removed that was not assigned");
        return;
    }
    editorRenderer->removePlaybackRegion(ref);
    erase(editorRegions, region.id);
}

void Instance::setSelection(const std::vector<Region>& selectedRegions)
{
    if (!usable(hasEditorView()))
        return;
    std::vector<ARA::ARAPlaybackRegionRef> selected;
    for (const auto& region : selectedRegions)
        if (const auto ref = document.plugInRef(region))
            selected.push_back(ref);
        else
            return;
    ARA::ARAViewSelection selection{};
    selection.structSize = ARA_IMPLEMENTED_STRUCT_SIZE(ARAViewSelection, timeRange);
    selection.playbackRegionRefsCount = selected.size();
    selection.playbackRegionRefs = selected.data();
    selection.regionSequenceRefsCount = 0;
    selection.regionSequenceRefs = nullptr;
    selection.timeRange = nullptr;
    editorView->notifySelection(&selection);
}

void Instance::unassign(Region region)
{
    if (released)
        return;
    const auto ref = document.plugInRef(region);
    if (contains(playbackRegions, region.id))
    {
        playbackRenderer->removePlaybackRegion(ref);
        erase(playbackRegions, region.id);
    }
    if (contains(editorRegions, region.id))
    {
        editorRenderer->removePlaybackRegion(ref);
        erase(editorRegions, region.id);
    }
}

void Instance::release()
{
    if (released)
        return;
    while (!playbackRegions.empty())
        unassign({document.serial, playbackRegions.back()});
    while (!editorRegions.empty())
        unassign({document.serial, editorRegions.back()});
    released = true;
}

} // namespace arahost
