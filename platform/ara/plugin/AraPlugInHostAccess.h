#pragma once

#include "platform/ara/plugin/AraPlugInModel.h"

#include <map>

// The plug-in's handles on what the host provides: sample reading, the archive being stored or
// restored, the host's transport, the filters of a store or restore, and the view selection.
namespace ARA
{
namespace PlugIn
{

// Reads one audio source's samples through the host. Any thread; a reader may be used by one
// thread at a time, several readers at once.
class HostAudioReader
{
public:
    explicit HostAudioReader(const AudioSource* audioSource, bool use64BitSamples = false) noexcept;
    ~HostAudioReader() noexcept;
    HostAudioReader(const HostAudioReader&) = delete;
    HostAudioReader& operator=(const HostAudioReader&) = delete;

    // One buffer per channel of the source (a null buffer skips that channel).
    bool readAudioSamples(ARASamplePosition samplePosition, ARASampleCount samplesPerChannel,
                          void* const buffers[]) const noexcept;

private:
    const ARADocumentControllerHostInstance* host;
    ARAAudioReaderHostRef hostRef;
};

// Message thread, during a restore.
class HostArchiveReader
{
public:
    HostArchiveReader(DocumentController* controller, ARAArchiveReaderHostRef hostRef) noexcept;
    ARASize getArchiveSize() const noexcept;
    bool readBytesFromArchive(ARASize position, ARASize length, ARAByte buffer[]) const noexcept;

private:
    const ARADocumentControllerHostInstance* host;
    ARAArchiveReaderHostRef hostRef;
};

// Message thread, during a store.
class HostArchiveWriter
{
public:
    HostArchiveWriter(DocumentController* controller, ARAArchiveWriterHostRef hostRef) noexcept;
    bool writeBytesToArchive(ARASize position, ARASize length, const ARAByte buffer[]) noexcept;

private:
    const ARADocumentControllerHostInstance* host;
    ARAArchiveWriterHostRef hostRef;
};

// Requests to the host's transport; the host decides whether and when to follow. Message thread.
class HostPlaybackController
{
public:
    explicit HostPlaybackController(const ARADocumentControllerHostInstance* instance) noexcept
        : host(instance)
    {
    }
    void requestStartPlayback() noexcept { host->requestStartPlayback(); }
    void requestStopPlayback() noexcept { host->requestStopPlayback(); }
    // Seconds on the host's timeline.
    void requestSetPlaybackPosition(ARATimePosition timePosition) noexcept
    {
        host->requestSetPlaybackPosition(timePosition);
    }

private:
    const ARADocumentControllerHostInstance* host;
};

// Which current object receives the state archived under an ID: the host's mapping when it
// gave one, otherwise the object with the same persistent ID.
class RestoreObjectsFilter
{
public:
    RestoreObjectsFilter(const ARARestoreObjectsFilter* filter, Document* document) noexcept;

    bool shouldRestoreDocumentData() const noexcept;

    AudioSource* getAudioSourceToRestoreStateWithID(ARAPersistentID archivedID) const noexcept;
    template <typename AudioSource_t>
    AudioSource_t* getAudioSourceToRestoreStateWithID(ARAPersistentID archivedID) const noexcept
    {
        return static_cast<AudioSource_t*>(getAudioSourceToRestoreStateWithID(archivedID));
    }

    AudioModification*
    getAudioModificationToRestoreStateWithID(ARAPersistentID archivedID) const noexcept;
    template <typename AudioModification_t>
    AudioModification_t*
    getAudioModificationToRestoreStateWithID(ARAPersistentID archivedID) const noexcept
    {
        return static_cast<AudioModification_t*>(
            getAudioModificationToRestoreStateWithID(archivedID));
    }

private:
    bool documentData = true;
    std::map<std::string, AudioSource*> sourcesByArchivedID;
    std::map<std::string, AudioModification*> modificationsByArchivedID;
};

// The objects to store, in the host's order: all of the document when the host gave no filter.
class StoreObjectsFilter
{
public:
    StoreObjectsFilter(const ARAStoreObjectsFilter* filter, const Document* document) noexcept;

    bool shouldStoreDocumentData() const noexcept { return documentData; }
    template <typename AudioSource_t = AudioSource>
    const std::vector<const AudioSource_t*>& getAudioSourcesToStore() const noexcept
    {
        return vectorAs<const AudioSource_t>(sources);
    }
    template <typename AudioModification_t = AudioModification>
    const std::vector<const AudioModification_t*>& getAudioModificationsToStore() const noexcept
    {
        return vectorAs<const AudioModification_t>(modifications);
    }

private:
    bool documentData = true;
    std::vector<const AudioSource*> sources;
    std::vector<const AudioModification*> modifications;
};

// What the user selected in the host, as last sent to an editor view.
class ViewSelection
{
public:
    ViewSelection() noexcept = default;
    explicit ViewSelection(std::vector<PlaybackRegion*> regions) noexcept
        : playbackRegions(std::move(regions))
    {
    }

    template <typename PlaybackRegion_t = PlaybackRegion>
    const std::vector<PlaybackRegion_t*>& getPlaybackRegions() const noexcept
    {
        return vectorAs<PlaybackRegion_t>(playbackRegions);
    }

private:
    friend class EditorView;
    std::vector<PlaybackRegion*> playbackRegions;
};

} // namespace PlugIn
} // namespace ARA
