/*
 * Stands between the host and a plug-in's own model classes: host calls arrive through the public
 * methods, and a subclass supplies objects and reactions through the protected virtuals. The hooks
 * that make an object and the two that read or write an archive are pure, so a subclass must
 * define them, while the notifications default to doing nothing. PlugInEntry constructs the
 * controller and then runs initializeDocument before anyone else sees it. The document, the
 * editing flag and the renderer and view lists are the state that the plug-in's getters expose.
 */
#pragma once

#include "platform/ara/plugin/AraPlugInHostAccess.h"

#include <memory>

// One document controller per ARA document: it carries out the host's model edits on the
// plug-in's graph and calls the hooks below, which the framework layer turns into its model
// hooks and listener callbacks. Everything here runs on the host's message thread.
namespace ARA
{
namespace PlugIn
{

// Declared by name because this header just holds and passes pointers to them; an inline delete
// would need the full classes.
class PlaybackRenderer;
class EditorRenderer;
class EditorView;

class DocumentController
{
public:
    // WrappedConfig calls a subclass constructor with these same two arguments, so a controller
    // class named in getPlugInEntry has to accept them.
    DocumentController(const PlugInEntry* entry,
                       const ARADocumentControllerHostInstance* hostInstance) noexcept;
    // Virtual because FactoryConfig and WrappedConfig delete the controller through a
    // DocumentController pointer, which must still run the subclass destructor.
    virtual ~DocumentController() noexcept;
    // A copy would share the raw document and role pointers with the original, leaving two
    // controllers in charge of one graph.
    DocumentController(const DocumentController&) = delete;
    DocumentController& operator=(const DocumentController&) = delete;

    // What the host calls.
    void destroyDocumentController() noexcept;
    const ARAFactory* getFactory() const noexcept;
    void beginEditing() noexcept;
    void endEditing() noexcept;
    // The filter may be null: RestoreObjectsFilter then matches archived state to the objects that
    // have the same persistent IDs.
    bool restoreObjectsFromArchive(ARAArchiveReaderHostRef archive,
                                   const ARARestoreObjectsFilter* filter) noexcept;
    bool storeObjectsToArchive(ARAArchiveWriterHostRef archive,
                               const ARAStoreObjectsFilter* filter) noexcept;

    // The hostRef is the host's own handle for the source. HostAudioReader passes it back to the
    // host when it asks for a reader.
    AudioSource* createAudioSource(ARAAudioSourceHostRef hostRef,
                                   const ARAAudioSourceProperties* properties) noexcept;
    void updateAudioSourceProperties(AudioSource* source,
                                     const ARAAudioSourceProperties* properties) noexcept;
    void updateAudioSourceContent(AudioSource* source, ContentUpdateScopes scopes) noexcept;
    void enableAudioSourceSamplesAccess(AudioSource* source, bool enable) noexcept;
    void destroyAudioSource(AudioSource* source) noexcept;

    AudioModification*
    createAudioModification(AudioSource* source, ARAAudioModificationHostRef hostRef,
                            const ARAAudioModificationProperties* properties) noexcept;
    AudioModification*
    cloneAudioModification(AudioModification* original, ARAAudioModificationHostRef hostRef,
                           const ARAAudioModificationProperties* properties) noexcept;
    void
    updateAudioModificationProperties(AudioModification* modification,
                                      const ARAAudioModificationProperties* properties) noexcept;
    void destroyAudioModification(AudioModification* modification) noexcept;

    PlaybackRegion* createPlaybackRegion(AudioModification* modification,
                                         ARAPlaybackRegionHostRef hostRef,
                                         const ARAPlaybackRegionProperties* properties) noexcept;
    void updatePlaybackRegionProperties(PlaybackRegion* region,
                                        const ARAPlaybackRegionProperties* properties) noexcept;
    // Seconds of audio before and after the region that playback needs; none here.
    void getPlaybackRegionHeadAndTailTime(const PlaybackRegion* region, ARATimeDuration* headTime,
                                          ARATimeDuration* tailTime) noexcept;
    void destroyPlaybackRegion(PlaybackRegion* region) noexcept;

    // What the plug-in uses.
    template <typename Document_t = Document> Document_t* getDocument() const noexcept
    {
        // The cast is unchecked: Document_t must be the class that doCreateDocument really
        // returns, or a base of it. A null document stays null.
        return static_cast<Document_t*>(document);
    }
    bool isHostEditingDocument() const noexcept { return hostEditing; }
    // Null when the host offers no playback controller.
    HostPlaybackController* getHostPlaybackController() noexcept;

    template <typename PlaybackRenderer_t = PlaybackRenderer>
    const std::vector<PlaybackRenderer_t*>& getPlaybackRenderers() const noexcept
    {
        // No element is checked against the requested type, so name the class that
        // doCreatePlaybackRenderer returns. The same holds for the two getters below and their own
        // create hooks.
        return vectorAs<PlaybackRenderer_t>(playbackRenderers);
    }
    template <typename EditorRenderer_t = EditorRenderer>
    const std::vector<EditorRenderer_t*>& getEditorRenderers() const noexcept
    {
        return vectorAs<EditorRenderer_t>(editorRenderers);
    }
    template <typename EditorView_t = EditorView>
    const std::vector<EditorView_t*>& getEditorViews() const noexcept
    {
        return vectorAs<EditorView_t>(editorViews);
    }

protected:
    // Like the other hooks, this is noexcept: overrides must be noexcept too, and an exception
    // that escapes one ends the process through std::terminate.
    virtual void willBeginEditing() noexcept {}
    virtual void didEndEditing() noexcept {}

    // Use the reader and filter during this call and do not keep them. For state archived under an
    // ID, ask the filter for the object that receives it; a null answer means that nothing in the
    // document takes that state, yet its bytes must still be stepped over to reach the next entry.
    virtual bool doRestoreObjectsFromArchive(HostArchiveReader* archiveReader,
                                             const RestoreObjectsFilter* filter) noexcept = 0;
    // The filter lists what to store. The writer keeps no position of its own, so an override has
    // to track the offset of each write itself.
    virtual bool doStoreObjectsToArchive(HostArchiveWriter* archiveWriter,
                                         const StoreObjectsFilter* filter) noexcept = 0;

    virtual Document* doCreateDocument() noexcept = 0;
    // Matches a doCreateDocument that uses plain new. A subclass that allocates in another way
    // must override this as well; the same pairing applies to the other destroy hooks that delete.
    virtual void doDestroyDocument(Document* doc) noexcept { delete doc; }
    virtual void didAddAudioSourceToDocument(Document*, AudioSource*) noexcept {}
    virtual void willRemoveAudioSourceFromDocument(Document*, AudioSource*) noexcept {}
    virtual void willDestroyDocument(Document*) noexcept {}

    virtual AudioSource* doCreateAudioSource(Document* doc,
                                             ARAAudioSourceHostRef hostRef) noexcept = 0;
    virtual void doDestroyAudioSource(AudioSource* source) noexcept { delete source; }
    // The incoming properties are passed to this hook but not to didUpdateAudioSourceProperties,
    // which gets the object alone. An override that has to compare old and new values does so
    // here.
    virtual void willUpdateAudioSourceProperties(AudioSource*,
                                                 PropertiesPtr<ARAAudioSourceProperties>) noexcept
    {
    }
    virtual void didUpdateAudioSourceProperties(AudioSource*) noexcept {}
    virtual void doUpdateAudioSourceContent(AudioSource*, ContentUpdateScopes) noexcept {}
    // ARA allows sample reading just while access is enabled, so when the flag is false an
    // override has to finish with its HostAudioReader objects for this source before it returns.
    virtual void willEnableAudioSourceSamplesAccess(AudioSource*, bool) noexcept {}
    virtual void didEnableAudioSourceSamplesAccess(AudioSource*, bool) noexcept {}
    virtual void didAddAudioModificationToAudioSource(AudioSource*, AudioModification*) noexcept {}
    virtual void willRemoveAudioModificationFromAudioSource(AudioSource*,
                                                            AudioModification*) noexcept
    {
    }
    virtual void willDestroyAudioSource(AudioSource*) noexcept {}

    // Serves both new and cloned modifications. With a null optionalModificationToClone the
    // override starts from default state; otherwise it copies the plug-in's state from that
    // object, which is const and must stay as it was.
    virtual AudioModification*
    doCreateAudioModification(AudioSource* source, ARAAudioModificationHostRef hostRef,
                              const AudioModification* optionalModificationToClone) noexcept = 0;
    virtual void doDestroyAudioModification(AudioModification* modification) noexcept
    {
        delete modification;
    }
    virtual void
    willUpdateAudioModificationProperties(AudioModification*,
                                          PropertiesPtr<ARAAudioModificationProperties>) noexcept
    {
    }
    virtual void didUpdateAudioModificationProperties(AudioModification*) noexcept {}
    virtual void didAddPlaybackRegionToAudioModification(AudioModification*,
                                                         PlaybackRegion*) noexcept
    {
    }
    virtual void willRemovePlaybackRegionFromAudioModification(AudioModification*,
                                                               PlaybackRegion*) noexcept
    {
    }
    virtual void willDestroyAudioModification(AudioModification*) noexcept {}

    virtual PlaybackRegion* doCreatePlaybackRegion(AudioModification* modification,
                                                   ARAPlaybackRegionHostRef hostRef) noexcept = 0;
    virtual void doDestroyPlaybackRegion(PlaybackRegion* region) noexcept { delete region; }
    virtual void
    willUpdatePlaybackRegionProperties(PlaybackRegion*,
                                       PropertiesPtr<ARAPlaybackRegionProperties>) noexcept
    {
    }
    virtual void didUpdatePlaybackRegionProperties(PlaybackRegion*) noexcept {}
    virtual void willDestroyPlaybackRegion(PlaybackRegion*) noexcept {}

    virtual PlaybackRenderer* doCreatePlaybackRenderer() noexcept = 0;
    virtual EditorRenderer* doCreateEditorRenderer() noexcept = 0;
    virtual EditorView* doCreateEditorView() noexcept = 0;
    // These three have no inline body, unlike the destroy hooks above, because deleting a class
    // that is merely declared here would not be able to run its destructor properly.
    virtual void doDestroyPlaybackRenderer(PlaybackRenderer* renderer) noexcept;
    virtual void doDestroyEditorRenderer(EditorRenderer* renderer) noexcept;
    virtual void doDestroyEditorView(EditorView* view) noexcept;

private:
    // PlugInEntry needs access to call initializeDocument, and the host reader and writer classes
    // need it to take hostInstance in their constructors.
    friend class PlugInEntry;
    friend class PlugInExtension;
    friend class PlaybackRenderer;
    friend class EditorRenderer;
    friend class EditorView;
    friend class HostAudioReader;
    friend class HostArchiveReader;
    friend class HostArchiveWriter;

    // Kept apart from the constructor because a virtual call made there would not reach the
    // subclass, and creating the document depends on the pure hook doCreateDocument. PlugInEntry
    // calls it once, straight after construction.
    void initializeDocument(const ARADocumentProperties* properties) noexcept;
    void destroyGraph() noexcept;
    void removeRegionFromRoles(PlaybackRegion* region) noexcept;
    bool hasRoles() const noexcept;
    // Deletes the controller once the host has destroyed it and no plug-in instance still
    // holds one of its renderers or views. Must be the caller's last use of the controller.
    void destroyIfUnreferenced() noexcept;

    const PlugInEntry* const entry;
    // Also copied into the HostAudioReader, HostArchiveReader and HostArchiveWriter objects, so
    // the host's instance has to outlive those as well as the controller.
    const ARADocumentControllerHostInstance* const hostInstance;
    // Owned here, so a pointer obtained from getHostPlaybackController must not be used after the
    // controller is gone.
    std::unique_ptr<HostPlaybackController> playbackController;
    // Null from construction until the document has been created, and getDocument returns null for
    // that time.
    Document* document = nullptr;
    bool hostEditing = false;
    // Being destroyed by the host is one of two conditions for deletion; the other is that no
    // renderer or view is still held. Either may come last.
    bool destroyedByHost = false;
    bool tearingDown = false;
    // The typed getters view these lists as lists of the plug-in's own classes, so an object of an
    // unrelated class must not be put in them.
    std::vector<PlaybackRenderer*> playbackRenderers;
    std::vector<EditorRenderer*> editorRenderers;
    std::vector<EditorView*> editorViews;
};

} // namespace PlugIn
} // namespace ARA
