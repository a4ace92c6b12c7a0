#pragma once

#include "platform/ara/host/HostObjects.h"

#include <ARA_Library/Dispatch/ARAHostDispatch.h>

#include <optional>
#include <vector>

namespace arahost
{

class Document;

// One plug-in instance as the host bound it: the roles it got (the plug-in's role interfaces),
// the regions the host assigned to them and the selection the host shows its editor view.
// Message thread. Calls for a role the instance does not have, or after release(), are refused.
class Instance
{
public:
    Instance(Document& document, const ARA::ARAPlugInExtensionInstance& extension);

    bool hasPlaybackRenderer() const { return playbackRenderer.has_value(); }
    bool hasEditorRenderer() const { return editorRenderer.has_value(); }
    bool hasEditorView() const { return editorView.has_value(); }

    void addToPlaybackRenderer(Region region);
    void removeFromPlaybackRenderer(Region region);
    void addToEditorRenderer(Region region);
    void removeFromEditorRenderer(Region region);
    void setSelection(const std::vector<Region>& selectedRegions);

    // Takes every region back from the instance's renderers: a host does so before it destroys
    // the plug-in instance. Later calls are refused.
    void release();

private:
    friend class Document;
    bool usable(bool hasRole) const;
    template <typename Renderer>
    void assign(std::optional<Renderer>& renderer, std::vector<int>& assigned, Region region,
                bool add);
    void unassign(Region region); // from both renderers, when assigned

    Document& document;
    std::optional<ARA::Host::PlaybackRenderer> playbackRenderer;
    std::optional<ARA::Host::EditorRenderer> editorRenderer;
    std::optional<ARA::Host::EditorView> editorView;
    std::vector<int> playbackRegions, editorRegions;
    bool released = false;
};

} // namespace arahost
