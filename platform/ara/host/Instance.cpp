#include "platform/ara/host/Instance.h"

#include "platform/ara/host/Document.h"
#include "platform/ara/plugin/AraMisuse.h"

#include <algorithm>

namespace arahost
{

namespace
{
// A role counts as alive while its document controller still lists it: a destroyed processor
// takes its roles with it, and the handle must not be followed then.
template <typename Role> Role* alive(Role* role, const std::vector<Role*>& live)
{
    if (role == nullptr)
    {
        arastandin::reportMisuse("plug-in instance has no such role");
        return nullptr;
    }
    if (std::find(live.begin(), live.end(), role) == live.end())
    {
        arastandin::reportMisuse("plug-in instance used after it was destroyed");
        return nullptr;
    }
    return role;
}
} // namespace

Instance::Instance(Document& doc, ARA::PlugIn::PlugInExtension& extension)
    : document(doc), playbackRenderer(extension.getPlaybackRenderer()),
      editorRenderer(extension.getEditorRenderer()), editorView(extension.getEditorView())
{
}

ARA::PlugIn::PlaybackRenderer* Instance::livePlaybackRenderer() const
{
    return alive(playbackRenderer, document.controller->getPlaybackRenderers());
}

ARA::PlugIn::EditorRenderer* Instance::liveEditorRenderer() const
{
    return alive(editorRenderer, document.controller->getEditorRenderers());
}

ARA::PlugIn::EditorView* Instance::liveEditorView() const
{
    return alive(editorView, document.controller->getEditorViews());
}

void Instance::addToPlaybackRenderer(Region region)
{
    auto* renderer = livePlaybackRenderer();
    auto* plugInRegion = document.findRegion(region);
    if (renderer != nullptr && plugInRegion != nullptr)
        renderer->addPlaybackRegion(plugInRegion);
}

void Instance::removeFromPlaybackRenderer(Region region)
{
    auto* renderer = livePlaybackRenderer();
    auto* plugInRegion = document.findRegion(region);
    if (renderer != nullptr && plugInRegion != nullptr)
        renderer->removePlaybackRegion(plugInRegion);
}

void Instance::addToEditorRenderer(Region region)
{
    auto* renderer = liveEditorRenderer();
    auto* plugInRegion = document.findRegion(region);
    if (renderer != nullptr && plugInRegion != nullptr)
        renderer->addPlaybackRegion(plugInRegion);
}

void Instance::removeFromEditorRenderer(Region region)
{
    auto* renderer = liveEditorRenderer();
    auto* plugInRegion = document.findRegion(region);
    if (renderer != nullptr && plugInRegion != nullptr)
        renderer->removePlaybackRegion(plugInRegion);
}

void Instance::setSelection(const std::vector<Region>& selectedRegions)
{
    auto* view = liveEditorView();
    if (view == nullptr)
        return;
    std::vector<ARA::PlugIn::PlaybackRegion*> selected;
    for (const auto& region : selectedRegions)
        if (auto* plugInRegion = document.findRegion(region))
            selected.push_back(plugInRegion);
        else
            return;
    view->notifySelection(ARA::PlugIn::ViewSelection(std::move(selected)));
}

} // namespace arahost
