/*
 * Declares the objects a bound instance works with and how they hold on to each other. Each role
 * keeps a fixed pointer to its controller; the renderers add a list of regions they do not own,
 * with hooks around each change for subclasses. A view keeps a copy of the last accepted selection
 * and a flag that decides whether its subclass hears of it. The typed getters cast without a
 * run-time check, so the type asked for must be the one the controller created.
 */
#pragma once

#include "platform/ara/plugin/AraPlugInDocumentController.h"

// The roles a host gives a bound plug-in instance: playback renderer, editor renderer, editor
// view, and the instance's binding that owns them. Created and assigned on the message thread.
namespace ARA
{
namespace PlugIn
{

// Stays in its controller's list from construction to destruction.
class PlaybackRenderer
{
public:
    explicit PlaybackRenderer(DocumentController* documentController) noexcept;
    virtual ~PlaybackRenderer() noexcept;

    template <typename DocumentController_t = DocumentController>
    DocumentController_t* getDocumentController() const noexcept
    {
        return static_cast<DocumentController_t*>(documentController);
    }
    template <typename PlaybackRegion_t = PlaybackRegion>
    const std::vector<PlaybackRegion_t*>& getPlaybackRegions() const noexcept
    {
        // This is the live list under another pointer type, not a copy, so adding or removing
        // regions while iterating over it is not allowed.
        return vectorAs<PlaybackRegion_t>(playbackRegions);
    }

    // What the host calls.
    virtual void addPlaybackRegion(PlaybackRegion* region) noexcept;
    // An override must call this version to change the list, which is private.
    virtual void removePlaybackRegion(PlaybackRegion* region) noexcept;

protected:
    // Runs before the request is checked, so it tells only that the host asked.
    virtual void willAddPlaybackRegion(PlaybackRegion*) noexcept {}
    // The region is already in the list here.
    virtual void didAddPlaybackRegion(PlaybackRegion*) noexcept {}
    virtual void willRemovePlaybackRegion(PlaybackRegion*) noexcept {}
    // The region has already left the list here.
    virtual void didRemovePlaybackRegion(PlaybackRegion*) noexcept {}

private:
    DocumentController* const documentController;
    // In order of assignment, without duplicates.
    std::vector<PlaybackRegion*> playbackRegions;
};

// Follows the same rules as PlaybackRenderer without sharing a base, so a change to one usually
// belongs in the other. A region may be in the lists of both, since duplicates are sought within
// one list only.
class EditorRenderer
{
public:
    explicit EditorRenderer(DocumentController* documentController) noexcept;
    virtual ~EditorRenderer() noexcept;

    template <typename DocumentController_t = DocumentController>
    DocumentController_t* getDocumentController() const noexcept
    {
        return static_cast<DocumentController_t*>(documentController);
    }
    template <typename PlaybackRegion_t = PlaybackRegion>
    const std::vector<PlaybackRegion_t*>& getPlaybackRegions() const noexcept
    {
        return vectorAs<PlaybackRegion_t>(playbackRegions);
    }

    virtual void addPlaybackRegion(PlaybackRegion* region) noexcept;
    virtual void removePlaybackRegion(PlaybackRegion* region) noexcept;

protected:
    virtual void willAddPlaybackRegion(PlaybackRegion*) noexcept {}
    virtual void didAddPlaybackRegion(PlaybackRegion*) noexcept {}
    virtual void willRemovePlaybackRegion(PlaybackRegion*) noexcept {}
    virtual void didRemovePlaybackRegion(PlaybackRegion*) noexcept {}

private:
    DocumentController* const documentController;
    std::vector<PlaybackRegion*> playbackRegions;
};

class EditorView
{
public:
    explicit EditorView(DocumentController* documentController) noexcept;
    virtual ~EditorView() noexcept;

    template <typename DocumentController_t = DocumentController>
    DocumentController_t* getDocumentController() const noexcept
    {
        return static_cast<DocumentController_t*>(documentController);
    }
    // Up to date only while the editor is open.
    const ViewSelection& getViewSelection() const noexcept;
    // Only sets the flag. A selection that arrived while the editor was closed is not replayed on
    // opening; fetch it with getViewSelection().
    void setEditorOpen(bool isOpen) noexcept { editorOpen = isOpen; }

    // What the host calls.
    void notifySelection(const ViewSelection& selection) noexcept;

protected:
    // The pointer refers to the view's own copy, which the next accepted selection overwrites.
    virtual void doNotifySelection(const ViewSelection*) noexcept {}

private:
    friend class DocumentController;
    // Private, but open to the controller as a friend; it must run before the region is deleted.
    void willDestroyPlaybackRegion(PlaybackRegion* region) noexcept;

    DocumentController* const documentController;
    ViewSelection viewSelection;
    bool editorOpen = false;
};

// One per plug-in instance. The host binds it once; from then on it owns the roles it got.
class PlugInExtension
{
public:
    PlugInExtension() noexcept = default;
    virtual ~PlugInExtension() noexcept;
    // A copy would hold the same role pointers and destroy them a second time.
    PlugInExtension(const PlugInExtension&) = delete;
    PlugInExtension& operator=(const PlugInExtension&) = delete;

    // What the host calls, once. Creates the assigned roles, then calls didBindToARA().
    void bindToARA(DocumentController* documentController, ARAPlugInInstanceRoleFlags knownRoles,
                   ARAPlugInInstanceRoleFlags assignedRoles) noexcept;

    // True after a successful bind even if no role was assigned.
    bool isBoundToARA() const noexcept { return documentController != nullptr; }
    template <typename DocumentController_t = DocumentController>
    DocumentController_t* getDocumentController() const noexcept
    {
        return static_cast<DocumentController_t*>(documentController);
    }
    template <typename PlaybackRenderer_t = PlaybackRenderer>
    PlaybackRenderer_t* getPlaybackRenderer() const noexcept
    {
        // Null before binding, and afterwards if this role was not both known and assigned.
        return static_cast<PlaybackRenderer_t*>(playbackRenderer);
    }
    template <typename EditorRenderer_t = EditorRenderer>
    EditorRenderer_t* getEditorRenderer() const noexcept
    {
        return static_cast<EditorRenderer_t*>(editorRenderer);
    }
    template <typename EditorView_t = EditorView> EditorView_t* getEditorView() const noexcept
    {
        return static_cast<EditorView_t*>(editorView);
    }

protected:
    virtual void didBindToARA() noexcept {}

private:
    // Set once by bindToARA(), and doubles as the mark that the instance is bound.
    DocumentController* documentController = nullptr;
    PlaybackRenderer* playbackRenderer = nullptr;
    EditorRenderer* editorRenderer = nullptr;
    EditorView* editorView = nullptr;
};

} // namespace PlugIn
} // namespace ARA
