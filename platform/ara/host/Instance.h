#pragma once

#include "platform/ara/AraGlue.h"
#include "platform/ara/host/HostObjects.h"

#include <vector>

namespace arahost
{

class Document;

// One plug-in instance as the host bound it: the roles it got, the regions the host assigns
// to them and the selection the host shows its editor view. Message thread. Calls for a role
// the instance does not have, or after the processor was destroyed, are refused.
class Instance
{
public:
    Instance(Document& document, ARA::PlugIn::PlugInExtension& extension);

    bool hasPlaybackRenderer() const { return playbackRenderer != nullptr; }
    bool hasEditorRenderer() const { return editorRenderer != nullptr; }
    bool hasEditorView() const { return editorView != nullptr; }

    void addToPlaybackRenderer(Region region);
    void removeFromPlaybackRenderer(Region region);
    void addToEditorRenderer(Region region);
    void removeFromEditorRenderer(Region region);
    void setSelection(const std::vector<Region>& selectedRegions);

private:
    ARA::PlugIn::PlaybackRenderer* livePlaybackRenderer() const;
    ARA::PlugIn::EditorRenderer* liveEditorRenderer() const;
    ARA::PlugIn::EditorView* liveEditorView() const;

    Document& document;
    ARA::PlugIn::PlaybackRenderer* const playbackRenderer;
    ARA::PlugIn::EditorRenderer* const editorRenderer;
    ARA::PlugIn::EditorView* const editorView;
};

} // namespace arahost
