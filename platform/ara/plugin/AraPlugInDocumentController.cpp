/*
 * Keeps the plug-in's model of the host's document: a document owns audio sources, these own
 * modifications, and these own playback regions. Host calls arrive here, change the graph and run
 * will, do and did hooks around each change, so that the hooks see a consistent graph. Destruction
 * runs from the leaves up and first takes regions out of the renderers and views.
 * initializeDocument must come before any call that uses the document. The controller itself goes
 * only when the host has destroyed it and no role is left.
 */
#include "platform/ara/plugin/AraPlugInDocumentController.h"

#include "platform/ara/plugin/AraMisuse.h"
#include "platform/ara/plugin/AraPlugInEntry.h"
#include "platform/ara/plugin/AraPlugInRoles.h"

#include <algorithm>
#include <utility>

namespace ARA
{
namespace PlugIn
{

namespace
{

// Removes every occurrence of the pointer and does not delete the object; a missing item changes
// nothing.
template <typename T> void erase(std::vector<T*>& list, const T* item)
{
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

template <typename T> bool contains(const std::vector<T*>& list, const T* item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Copies the text, since the host's string lives only for the call. The flag keeps "no name given"
// apart from a name that is empty.
void assignName(std::string& name, bool& hasName, ARAUtf8String newName)
{
    hasName = newName != nullptr;
    name = hasName ? newName : "";
}

} // namespace

// The host instance is called right here, so it must not be null. Without playback support the
// playback controller stays null, and getHostPlaybackController returns null.
DocumentController::DocumentController(const PlugInEntry* e,
                                       const ARADocumentControllerHostInstance* instance) noexcept
    : entry(e), hostInstance(instance)
{
    if (hostInstance->providesPlaybackController())
        playbackController = std::make_unique<HostPlaybackController>(hostInstance);
}

DocumentController::~DocumentController() noexcept = default;

// The document is null until this runs. Properties may be null here, unlike in the create and
// update calls below, which read them unchecked.
void DocumentController::initializeDocument(const ARADocumentProperties* properties) noexcept
{
    document = doCreateDocument();
    if (properties != nullptr)
        assignName(document->name, document->hasName, properties->name);
}

const ARAFactory* DocumentController::getFactory() const noexcept
{
    return entry->getFactory();
}

HostPlaybackController* DocumentController::getHostPlaybackController() noexcept
{
    return playbackController.get();
}

// Ends the host's hold on the controller. The graph goes at once, but the controller stays while
// roles are registered, and a repeated call in that time is reported and refused.
void DocumentController::destroyDocumentController() noexcept
{
    if (destroyedByHost)
    {
        arastandin::reportMisuse("document controller destroyed twice");
        return;
    }
    destroyGraph();
    // Set only after the graph is gone, so that destroyIfUnreferenced, if called during the
    // teardown, cannot destroy the controller midway.
    destroyedByHost = true;
    // This may destroy the controller, so no member may be used after it.
    destroyIfUnreferenced();
}

// Takes down the whole document, leaves first. Does nothing when there is no document.
void DocumentController::destroyGraph() noexcept
{
    if (document == nullptr)
        return;
    // The host may leave objects behind; they go with the document, without complaint.
    tearingDown = true;
    // destroyAudioSource takes the source off this list, which is what ends the loop.
    while (!document->audioSources.empty())
        destroyAudioSource(document->audioSources.back());
    willDestroyDocument(document);
    // The member is cleared before the object is destroyed, so code running in the hook finds null
    // and not a dying document.
    doDestroyDocument(std::exchange(document, nullptr));
}

bool DocumentController::hasRoles() const noexcept
{
    return !playbackRenderers.empty() || !editorRenderers.empty() || !editorViews.empty();
}

// Needs both conditions, whichever comes last: the host has let go, and no renderer or view is
// registered. Callers must treat the controller as gone afterwards.
void DocumentController::destroyIfUnreferenced() noexcept
{
    if (destroyedByHost && !hasRoles())
        entry->getFactoryConfig()->destroyDocumentController(this);
}

// Edit cycles do not nest: a second begin is reported and leaves the open cycle as it is. The flag
// is set before the hook here and cleared after the hook in endEditing, so both hooks run inside
// the cycle.
void DocumentController::beginEditing() noexcept
{
    if (hostEditing)
    {
        arastandin::reportMisuse("edit cycle begun twice");
        return;
    }
    hostEditing = true;
    willBeginEditing();
}

void DocumentController::endEditing() noexcept
{
    if (!hostEditing)
    {
        arastandin::reportMisuse("edit cycle ended without beginning");
        return;
    }
    didEndEditing();
    hostEditing = false;
}

// The reader and the filter are locals, so the hook must not keep the pointers it gets beyond the
// call. Its result goes straight back to the host; storeObjectsToArchive works the same way.
bool DocumentController::restoreObjectsFromArchive(ARAArchiveReaderHostRef archive,
                                                   const ARARestoreObjectsFilter* filter) noexcept
{
    HostArchiveReader reader(this, archive);
    const RestoreObjectsFilter restoreFilter(filter, document);
    return doRestoreObjectsFromArchive(&reader, &restoreFilter);
}

bool DocumentController::storeObjectsToArchive(ARAArchiveWriterHostRef archive,
                                               const ARAStoreObjectsFilter* filter) noexcept
{
    HostArchiveWriter writer(this, archive);
    const StoreObjectsFilter storeFilter(filter, document);
    return doStoreObjectsToArchive(&writer, &storeFilter);
}

// The creating hook gets only the document and the host's reference; the properties are filled in
// afterwards. The source joins the document's list once it is complete, so the didAdd hook sees it
// both filled in and listed.
AudioSource*
DocumentController::createAudioSource(ARAAudioSourceHostRef hostRef,
                                      const ARAAudioSourceProperties* properties) noexcept
{
    auto* source = doCreateAudioSource(document, hostRef);
    assignName(source->name, source->hasName, properties->name);
    source->persistentID = properties->persistentID != nullptr ? properties->persistentID : "";
    source->sampleRate = properties->sampleRate;
    source->sampleCount = properties->sampleCount;
    source->channelCount = properties->channelCount;
    source->wants64BitSamples = properties->merits64BitSamples;
    document->audioSources.push_back(source);
    didAddAudioSourceToDocument(document, source);
    return source;
}

void DocumentController::updateAudioSourceProperties(
    AudioSource* source, const ARAAudioSourceProperties* properties) noexcept
{
    // At this point the source still has its old values and the new ones are in properties, so the
    // hook can compare them. The did hook finds only the new ones.
    willUpdateAudioSourceProperties(source, properties);
    assignName(source->name, source->hasName, properties->name);
    source->persistentID = properties->persistentID != nullptr ? properties->persistentID : "";
    source->sampleRate = properties->sampleRate;
    source->sampleCount = properties->sampleCount;
    source->channelCount = properties->channelCount;
    source->wants64BitSamples = properties->merits64BitSamples;
    didUpdateAudioSourceProperties(source);
}

void DocumentController::updateAudioSourceContent(AudioSource* source,
                                                  ContentUpdateScopes scopes) noexcept
{
    doUpdateAudioSourceContent(source, scopes);
}

// The flag changes between the hooks: when access is withdrawn, the will hook still sees it
// enabled and the did hook sees it disabled. Both hooks run even if the value stays the same.
void DocumentController::enableAudioSourceSamplesAccess(AudioSource* source, bool enable) noexcept
{
    willEnableAudioSourceSamplesAccess(source, enable);
    source->sampleAccessEnabled = enable;
    didEnableAudioSourceSamplesAccess(source, enable);
}

// Destroys what hangs below the source first. For a source with 2 modifications of 3 regions each,
// the last modification loses its 3 regions and goes, then the first does, then the source.
void DocumentController::destroyAudioSource(AudioSource* source) noexcept
{
    if (!source->modifications.empty())
    {
        // During teardown leftover children are expected; at any other time the host broke the
        // order, which is reported before the children are destroyed anyway.
        if (!tearingDown)
            arastandin::reportMisuse("audio source destroyed before its modifications");
        while (!source->modifications.empty())
            destroyAudioModification(source->modifications.back());
    }
    // The will hooks run while the source is still listed. It leaves the list before it is
    // destroyed, so the list never holds a dangling pointer.
    willDestroyAudioSource(source);
    willRemoveAudioSourceFromDocument(document, source);
    erase(document->audioSources, source);
    doDestroyAudioSource(source);
}

AudioModification* DocumentController::createAudioModification(
    AudioSource* source, ARAAudioModificationHostRef hostRef,
    const ARAAudioModificationProperties* properties) noexcept
{
    // The null third argument says that there is no original to copy from; cloneAudioModification
    // passes one.
    auto* modification = doCreateAudioModification(source, hostRef, nullptr);
    assignName(modification->name, modification->hasName, properties->name);
    modification->persistentID =
        properties->persistentID != nullptr ? properties->persistentID : "";
    source->modifications.push_back(modification);
    didAddAudioModificationToAudioSource(source, modification);
    return modification;
}

// The clone joins the same audio source as its original. Only the name and the persistent ID are
// set here, from the host's properties; other state can come only through the hook, which receives
// the original. The original's playback regions are not copied here.
AudioModification* DocumentController::cloneAudioModification(
    AudioModification* original, ARAAudioModificationHostRef hostRef,
    const ARAAudioModificationProperties* properties) noexcept
{
    auto* source = original->getAudioSource();
    auto* modification = doCreateAudioModification(source, hostRef, original);
    assignName(modification->name, modification->hasName, properties->name);
    modification->persistentID =
        properties->persistentID != nullptr ? properties->persistentID : "";
    source->modifications.push_back(modification);
    didAddAudioModificationToAudioSource(source, modification);
    return modification;
}

void DocumentController::updateAudioModificationProperties(
    AudioModification* modification, const ARAAudioModificationProperties* properties) noexcept
{
    // As with sources, the hook runs between old and new: the modification is unchanged so far.
    willUpdateAudioModificationProperties(modification, properties);
    assignName(modification->name, modification->hasName, properties->name);
    modification->persistentID =
        properties->persistentID != nullptr ? properties->persistentID : "";
    didUpdateAudioModificationProperties(modification);
}

// Follows the same order as destroyAudioSource, one level down: regions first, then the will
// hooks, then removal from the source's list, then the object itself.
void DocumentController::destroyAudioModification(AudioModification* modification) noexcept
{
    if (!modification->playbackRegions.empty())
    {
        if (!tearingDown)
            arastandin::reportMisuse("audio modification destroyed before its playback regions");
        // Each call removes the region from this list, so the loop ends when it is empty.
        while (!modification->playbackRegions.empty())
            destroyPlaybackRegion(modification->playbackRegions.back());
    }
    auto* source = modification->getAudioSource();
    willDestroyAudioModification(modification);
    willRemoveAudioModificationFromAudioSource(source, modification);
    erase(source->modifications, modification);
    doDestroyAudioModification(modification);
}

// The four times are stored as given, in seconds, with no range check. Start and duration exist
// twice because the region maps a stretch of the modification to a stretch of the playback
// timeline. As with the other objects, the region is listed in its parent only after it is filled
// in.
PlaybackRegion*
DocumentController::createPlaybackRegion(AudioModification* modification,
                                         ARAPlaybackRegionHostRef hostRef,
                                         const ARAPlaybackRegionProperties* properties) noexcept
{
    auto* region = doCreatePlaybackRegion(modification, hostRef);
    assignName(region->name, region->hasName, properties->name);
    region->startInModification = properties->startInModificationTime;
    region->durationInModification = properties->durationInModificationTime;
    region->startInPlayback = properties->startInPlaybackTime;
    region->durationInPlayback = properties->durationInPlaybackTime;
    modification->playbackRegions.push_back(region);
    didAddPlaybackRegionToAudioModification(modification, region);
    return region;
}

void DocumentController::updatePlaybackRegionProperties(
    PlaybackRegion* region, const ARAPlaybackRegionProperties* properties) noexcept
{
    // The region still has its old times here, so a hook can find the range it is about to leave.
    willUpdatePlaybackRegionProperties(region, properties);
    assignName(region->name, region->hasName, properties->name);
    region->startInModification = properties->startInModificationTime;
    region->durationInModification = properties->durationInModificationTime;
    region->startInPlayback = properties->startInPlaybackTime;
    region->durationInPlayback = properties->durationInPlaybackTime;
    didUpdatePlaybackRegionProperties(region);
}

// Reports no sound before the start or after the end of any region. Both pointers are written
// unchecked, so neither may be null.
void DocumentController::getPlaybackRegionHeadAndTailTime(const PlaybackRegion*,
                                                          ARATimeDuration* headTime,
                                                          ARATimeDuration* tailTime) noexcept
{
    *headTime = 0.0;
    *tailTime = 0.0;
}

// The roles let go first, while the region is still intact and listed in its modification, because
// they are handed the live pointer. After that the order is the same as for the other objects.
void DocumentController::destroyPlaybackRegion(PlaybackRegion* region) noexcept
{
    removeRegionFromRoles(region);
    auto* modification = region->getAudioModification();
    willDestroyPlaybackRegion(region);
    willRemovePlaybackRegionFromAudioModification(modification, region);
    erase(modification->playbackRegions, region);
    doDestroyPlaybackRegion(region);
}

void DocumentController::removeRegionFromRoles(PlaybackRegion* region) noexcept
{
    // A host removes a region from its renderers before destroying it; do it for one that forgot.
    for (auto* renderer : playbackRenderers)
        if (contains(renderer->getPlaybackRegions(), region))
        {
            // Reported once per renderer: a region still held by a playback renderer and an editor
            // renderer gives two reports, and none during teardown.
            if (!tearingDown)
                arastandin::reportMisuse("playback region destroyed while assigned to a renderer");
            renderer->removePlaybackRegion(region);
        }
    for (auto* renderer : editorRenderers)
        if (contains(renderer->getPlaybackRegions(), region))
        {
            if (!tearingDown)
                arastandin::reportMisuse("playback region destroyed while assigned to a renderer");
            renderer->removePlaybackRegion(region);
        }
    // Views are all told, with no test of whether they refer to the region.
    for (auto* view : editorViews)
        view->willDestroyPlaybackRegion(region);
}

// Plain delete, so the renderer must have been created with new; the same holds for the two below.
void DocumentController::doDestroyPlaybackRenderer(PlaybackRenderer* renderer) noexcept
{
    delete renderer;
}

void DocumentController::doDestroyEditorRenderer(EditorRenderer* renderer) noexcept
{
    delete renderer;
}

void DocumentController::doDestroyEditorView(EditorView* view) noexcept
{
    delete view;
}

} // namespace PlugIn
} // namespace ARA
