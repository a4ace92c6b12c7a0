/*
 * Passes sample and archive access on to the host and works out which objects a store or restore
 * concerns. The readers and the writer take the host instance from the controller and keep no data
 * or position. The two filters settle their lists and maps in their constructors, so later queries
 * are plain lookups.
 */
#include "platform/ara/plugin/AraPlugInHostAccess.h"

#include "platform/ara/plugin/AraPlugInDocumentController.h"

namespace ARA
{
namespace PlugIn
{

// The host member is declared before hostRef and so is set first; swapping the two declarations
// would call through an unset pointer.
HostAudioReader::HostAudioReader(const AudioSource* audioSource, bool use64BitSamples) noexcept
    : host(audioSource->getDocumentController()->hostInstance),
      hostRef(host->createAudioReaderForSource(audioSource->getHostRef(), use64BitSamples))
{
}

// Copying is deleted, so no second object can release the same host reader.
HostAudioReader::~HostAudioReader() noexcept
{
    host->destroyAudioReader(hostRef);
}

bool HostAudioReader::readAudioSamples(ARASamplePosition samplePosition,
                                       ARASampleCount samplesPerChannel,
                                       void* const buffers[]) const noexcept
{
    // A null hostRef means the host gave no reader; the constructor cannot report that, so it
    // shows up here as a failed read.
    return hostRef != nullptr &&
           host->readAudioSamples(hostRef, samplePosition, samplesPerChannel, buffers);
}

// The archive ref is borrowed: nothing here releases it.
HostArchiveReader::HostArchiveReader(DocumentController* controller,
                                     ARAArchiveReaderHostRef ref) noexcept
    : host(controller->hostInstance), hostRef(ref)
{
}

ARASize HostArchiveReader::getArchiveSize() const noexcept
{
    return host->getArchiveSize(hostRef);
}

// There is no read cursor. After reading 16 bytes at position 0, the caller asks for position 16
// next.
bool HostArchiveReader::readBytesFromArchive(ARASize position, ARASize length,
                                             ARAByte buffer[]) const noexcept
{
    return host->readBytesFromArchive(hostRef, position, length, buffer);
}

HostArchiveWriter::HostArchiveWriter(DocumentController* controller,
                                     ARAArchiveWriterHostRef ref) noexcept
    : host(controller->hostInstance), hostRef(ref)
{
}

// The caller supplies the offset here too: a 4-byte header at position 0 puts the next write at 4.
bool HostArchiveWriter::writeBytesToArchive(ARASize position, ARASize length,
                                            const ARAByte buffer[]) noexcept
{
    return host->writeBytesToArchive(hostRef, position, length, buffer);
}

RestoreObjectsFilter::RestoreObjectsFilter(const ARARestoreObjectsFilter* filter,
                                           Document* document) noexcept
{
    std::map<std::string, AudioSource*> sourcesByID;
    std::map<std::string, AudioModification*> modificationsByID;
    // Modifications of all sources share one map, so their IDs must be unique across the document;
    // with a duplicate, the later object wins.
    for (auto* source : document->getAudioSources())
    {
        sourcesByID[source->getPersistentID()] = source;
        for (auto* modification : source->getAudioModifications())
            modificationsByID[modification->getPersistentID()] = modification;
    }

    // With no filter, documentData keeps its default of true and archived IDs equal current ones.
    if (filter == nullptr)
    {
        sourcesByArchivedID = sourcesByID;
        modificationsByArchivedID = modificationsByID;
        return;
    }

    documentData = filter->documentData;
    const auto map = [](const auto& archived, const auto& current, const auto& byID, auto& out)
    {
        // Entries pair up by index. With archived IDs a, b and the single current ID x, state a
        // goes to object x and b has no target; a current ID unknown to the document is skipped.
        for (size_t i = 0; i < archived.size() && i < current.size(); ++i)
        {
            const auto found = byID.find(current[i]);
            if (found != byID.end())
                out[archived[i]] = found->second;
        }
    };
    map(filter->audioSourceArchiveIDs, filter->audioSourceCurrentIDs, sourcesByID,
        sourcesByArchivedID);
    map(filter->audioModificationArchiveIDs, filter->audioModificationCurrentIDs, modificationsByID,
        modificationsByArchivedID);
}

bool RestoreObjectsFilter::shouldRestoreDocumentData() const noexcept
{
    return documentData;
}

AudioSource*
RestoreObjectsFilter::getAudioSourceToRestoreStateWithID(ARAPersistentID archivedID) const noexcept
{
    // A null ID is replaced first, since building a std::string from a null pointer is undefined.
    const auto found = sourcesByArchivedID.find(archivedID != nullptr ? archivedID : "");
    return found != sourcesByArchivedID.end() ? found->second : nullptr;
}

AudioModification* RestoreObjectsFilter::getAudioModificationToRestoreStateWithID(
    ARAPersistentID archivedID) const noexcept
{
    const auto found = modificationsByArchivedID.find(archivedID != nullptr ? archivedID : "");
    return found != modificationsByArchivedID.end() ? found->second : nullptr;
}

StoreObjectsFilter::StoreObjectsFilter(const ARAStoreObjectsFilter* filter,
                                       const Document* document) noexcept
{
    // A filter with empty lists stores no objects, unlike a null filter, which selects the whole
    // document.
    if (filter != nullptr)
    {
        documentData = filter->documentData;
        sources = filter->audioSources;
        modifications = filter->audioModifications;
        return;
    }
    // Modifications follow source order: two in the first source and one in the second give a list
    // of three in that sequence.
    for (const auto* source : document->getAudioSources())
    {
        sources.push_back(source);
        for (const auto* modification : source->getAudioModifications())
            modifications.push_back(modification);
    }
}

} // namespace PlugIn
} // namespace ARA
