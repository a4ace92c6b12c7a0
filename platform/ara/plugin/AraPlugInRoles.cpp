/*
 * Keeps the regions assigned to renderers and the selection held by views, and ties a plug-in
 * instance to a document controller. Binding has the controller create the roles; their
 * constructors enter them in the controller's lists and their destructors take them out again.
 * Calls that break the assignment rules are reported and leave the lists as they were. The
 * controller must outlive its roles, because their destructors reach into those lists.
 */
#include "platform/ara/plugin/AraPlugInRoles.h"

#include "platform/ara/plugin/AraMisuse.h"

#include <juce_core/juce_core.h>

#include <algorithm>

namespace ARA
{
namespace PlugIn
{

namespace
{

// A region can only be assigned once, and only from the renderer's own document.
bool addRegion(std::vector<PlaybackRegion*>& regions, PlaybackRegion* region,
               const DocumentController* controller) noexcept
{
    // The region stores no controller itself; the call climbs through modification, source and
    // document to find it.
    if (region->getDocumentController() != controller)
    {
        arastandin::reportMisuse("playback region of another document assigned to a renderer");
        return false;
    }
    // Keeping the list free of duplicates lets removeRegion() erase a single entry and be done.
    if (std::find(regions.begin(), regions.end(), region) != regions.end())
    {
        arastandin::reportMisuse("playback region assigned twice to a renderer");
        return false;
    }
    regions.push_back(region);
    return true;
}

bool removeRegion(std::vector<PlaybackRegion*>& regions, PlaybackRegion* region) noexcept
{
    const auto found = std::find(regions.begin(), regions.end(), region);
    if (found == regions.end())
    {
        arastandin::reportMisuse("playback region removed from a renderer it was not assigned to");
        return false;
    }
    regions.erase(found);
    return true;
}

} // namespace

PlaybackRenderer::PlaybackRenderer(DocumentController* controller) noexcept
    : documentController(controller)
{
    // The list holds a plain pointer, so the destructor has to take it out before this object is
    // gone.
    documentController->playbackRenderers.push_back(this);
}

PlaybackRenderer::~PlaybackRenderer() noexcept
{
    auto& list = documentController->playbackRenderers;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void PlaybackRenderer::addPlaybackRegion(PlaybackRegion* region) noexcept
{
    willAddPlaybackRegion(region);
    // The did hook runs only when the list really changed; a refused region gets none.
    if (addRegion(playbackRegions, region, documentController))
        didAddPlaybackRegion(region);
}

void PlaybackRenderer::removePlaybackRegion(PlaybackRegion* region) noexcept
{
    willRemovePlaybackRegion(region);
    if (removeRegion(playbackRegions, region))
        didRemovePlaybackRegion(region);
}

EditorRenderer::EditorRenderer(DocumentController* controller) noexcept
    : documentController(controller)
{
    documentController->editorRenderers.push_back(this);
}

EditorRenderer::~EditorRenderer() noexcept
{
    // Same registration scheme as PlaybackRenderer, but in the controller's separate list of
    // editor renderers.
    auto& list = documentController->editorRenderers;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void EditorRenderer::addPlaybackRegion(PlaybackRegion* region) noexcept
{
    willAddPlaybackRegion(region);
    if (addRegion(playbackRegions, region, documentController))
        didAddPlaybackRegion(region);
}

void EditorRenderer::removePlaybackRegion(PlaybackRegion* region) noexcept
{
    willRemovePlaybackRegion(region);
    if (removeRegion(playbackRegions, region))
        didRemovePlaybackRegion(region);
}

EditorView::EditorView(DocumentController* controller) noexcept : documentController(controller)
{
    documentController->editorViews.push_back(this);
}

EditorView::~EditorView() noexcept
{
    auto& list = documentController->editorViews;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

const ViewSelection& EditorView::getViewSelection() const noexcept
{
    // Hosts keep the selection current only while the editor is open; reading it is allowed
    // at any time (the plug-in's status line does), it may just be stale.
    return viewSelection;
}

void EditorView::notifySelection(const ViewSelection& selection) noexcept
{
    // All regions are checked before anything is stored, so one foreign region leaves the previous
    // selection in place.
    for (auto* region : selection.getPlaybackRegions())
        if (region->getDocumentController() != documentController)
        {
            arastandin::reportMisuse("selection holds a playback region of another document");
            return;
        }
    // Stored even while the editor is closed; only the callback depends on editorOpen.
    viewSelection = selection;
    if (editorOpen)
        doNotifySelection(&viewSelection);
}

void EditorView::willDestroyPlaybackRegion(PlaybackRegion* region) noexcept
{
    // The host sends a new selection after its edit; until then the selection is empty.
    const auto& regions = viewSelection.playbackRegions;
    // Drops the whole selection, not just this region, so that no pointer to a destroyed region
    // stays behind.
    if (std::find(regions.begin(), regions.end(), region) != regions.end())
        viewSelection = ViewSelection();
}

PlugInExtension::~PlugInExtension() noexcept
{
    // An instance that was never bound has no roles and no controller to let go of.
    if (documentController == nullptr)
        return;
    // Roles are destroyed in the reverse order of their creation.
    if (editorView != nullptr)
        documentController->doDestroyEditorView(editorView);
    if (editorRenderer != nullptr)
        documentController->doDestroyEditorRenderer(editorRenderer);
    if (playbackRenderer != nullptr)
        documentController->doDestroyPlaybackRenderer(playbackRenderer);
    // Has to come last, since destroying the roles still needs the controller.
    documentController->destroyIfUnreferenced();
}

void PlugInExtension::bindToARA(DocumentController* controller,
                                ARAPlugInInstanceRoleFlags knownRoles,
                                ARAPlugInInstanceRoleFlags assignedRoles) noexcept
{
    if (documentController != nullptr)
    {
        arastandin::reportMisuse("plug-in instance bound to ARA twice");
        return;
    }
    // Returning here leaves documentController null, so the instance counts as unbound and can
    // still be bound later.
    if (controller == nullptr || controller->destroyedByHost)
    {
        arastandin::reportMisuse("plug-in instance bound to a destroyed document controller");
        return;
    }
    documentController = controller;
    // A role needs its bit in both sets: with playback renderer and editor view known, but
    // playback renderer and editor renderer assigned, only the playback renderer is created.
    const auto roles = knownRoles & assignedRoles;
    if ((roles & kARAPlaybackRendererRole) != 0)
        playbackRenderer = controller->doCreatePlaybackRenderer();
    if ((roles & kARAEditorRendererRole) != 0)
        editorRenderer = controller->doCreateEditorRenderer();
    if ((roles & kARAEditorViewRole) != 0)
        editorView = controller->doCreateEditorView();
    // Called after the roles exist, so an override can already fetch them.
    didBindToARA();
}

} // namespace PlugIn
} // namespace ARA
