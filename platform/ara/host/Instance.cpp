/*
 * Carries region assignments and selections from the host to one plug-in instance, and keeps by
 * region id what each renderer holds. Assignments go through assign(), which refuses misuse before
 * the plug-in hears of it, so the id lists match what the plug-in was told. The public calls open
 * a HostThread::Call first, so that a read stalled meanwhile can be put down to a call by name.
 * release() empties both lists through unassign(); after it, assignments and selections are
 * refused.
 */
#include "platform/ara/host/Instance.h"

#include "platform/ara/host/Document.h"
#include "platform/ara/host/HostThread.h"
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
    // A null interface means the instance did not get that role: its optional stays empty, and
    // usable() refuses calls for it.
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

// Both renderers take and give back regions alike; the host keeps what each holds.
template <typename Renderer>
void Instance::assign(std::optional<Renderer>& renderer, std::vector<int>& assigned, Region region,
                      bool add)
{
    const auto ref = document.plugInRef(region);
    if (!usable(renderer.has_value()) || ref == nullptr)
        return;
    // One comparison covers both mistakes: adding (true) a region already listed (true), and
    // removing (false) one that is not (false).
    if (contains(assigned, region.id) == add)
    {
        reportMisuse(add ? "playback region assigned twice"
                         : "playback region removed that was not assigned");
        return;
    }
    if (add)
    {
        renderer->addPlaybackRegion(ref);
        assigned.push_back(region.id);
    }
    else
    {
        renderer->removePlaybackRegion(ref);
        erase(assigned, region.id);
    }
}

void Instance::addToPlaybackRenderer(Region region)
{
    const HostThread::Call call(document.options.hostThread, "PlaybackRenderer::addPlaybackRegion");
    assign(playbackRenderer, playbackRegions, region, true);
}

void Instance::removeFromPlaybackRenderer(Region region)
{
    const HostThread::Call call(document.options.hostThread,
                                "PlaybackRenderer::removePlaybackRegion");
    assign(playbackRenderer, playbackRegions, region, false);
}

void Instance::addToEditorRenderer(Region region)
{
    const HostThread::Call call(document.options.hostThread, "EditorRenderer::addPlaybackRegion");
    assign(editorRenderer, editorRegions, region, true);
}

void Instance::removeFromEditorRenderer(Region region)
{
    const HostThread::Call call(document.options.hostThread,
                                "EditorRenderer::removePlaybackRegion");
    assign(editorRenderer, editorRegions, region, false);
}

void Instance::setSelection(const std::vector<Region>& selectedRegions)
{
    const HostThread::Call call(document.options.hostThread, "EditorView::notifySelection");
    if (!usable(hasEditorView()))
        return;
    std::vector<ARA::ARAPlaybackRegionRef> selected;
    // One region without a reference drops the whole selection, so the editor view is not shown a
    // part of it. An empty list goes through as a selection of no regions.
    for (const auto& region : selectedRegions)
        if (const auto ref = document.plugInRef(region))
            selected.push_back(ref);
        else
            return;
    ARA::ARAViewSelection selection{};
    selection.structSize = ARA_IMPLEMENTED_STRUCT_SIZE(ARAViewSelection, timeRange);
    selection.playbackRegionRefsCount = selected.size();
    // Points into the local vector, so it is good only until this method returns.
    selection.playbackRegionRefs = selected.data();
    selection.regionSequenceRefsCount = 0;
    selection.regionSequenceRefs = nullptr;
    selection.timeRange = nullptr;
    editorView->notifySelection(&selection);
}

void Instance::unassign(Region region)
{
    // Unlike in assign(), a region that is not listed passes silently. A listed id proves that the
    // renderer exists, since assign() checks the role before it adds one.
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
    const HostThread::Call call(document.options.hostThread, "removing the instance's regions");
    if (released)
        return;
    // unassign() works on both lists: with 3 and 5 in the first and 5 in the second, 5 leaves
    // both, then 3 goes, and the second loop finds nothing.
    while (!playbackRegions.empty())
        unassign({document.serial, playbackRegions.back()});
    while (!editorRegions.empty())
        unassign({document.serial, editorRegions.back()});
    // Set last: unassign() returns at once when released, so setting it earlier would keep the
    // loops above from ending.
    released = true;
}

} // namespace arahost
