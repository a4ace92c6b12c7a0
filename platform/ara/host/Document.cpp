#include "platform/ara/host/Document.h"

#include "platform/ara/host/Transport.h"
#include "platform/ara/plugin/AraMisuse.h"

#include <algorithm>
#include <atomic>

namespace arahost
{

namespace
{
std::atomic<int> nextSerial{1};
std::atomic<int> nextObjectId{1};

std::string utf8(const std::optional<juce::String>& text)
{
    return text.has_value() ? text->toStdString() : std::string();
}

const char* nameOrNull(const std::optional<juce::String>& text, const std::string& stored)
{
    return text.has_value() ? stored.c_str() : nullptr;
}
} // namespace

// What sample reads need of a source. Shared with the readers the plug-in made, so that a read
// after the source was destroyed finds out instead of touching freed memory.
struct Document::SourceState
{
    std::atomic<bool> destroyed{false};
    std::atomic<bool> accessEnabled{false};
    juce::SpinLock audioLock; // held only to copy or swap the pointer
    std::shared_ptr<AudioProvider> audio;

    std::shared_ptr<AudioProvider> getAudio()
    {
        const juce::SpinLock::ScopedLockType lock(audioLock);
        return audio;
    }
};

struct Document::SourceRecord
{
    std::shared_ptr<SourceState> state = std::make_shared<SourceState>();
    ARA::PlugIn::AudioSource* plugIn = nullptr;
};

struct Document::ModificationRecord
{
    ARA::PlugIn::AudioModification* plugIn = nullptr;
};

struct Document::RegionRecord
{
    ARA::PlugIn::PlaybackRegion* plugIn = nullptr;
};

struct Document::ArchiveIn
{
    const juce::MemoryBlock& data;
    juce::int64 failReadsFrom;
};

struct Document::ArchiveOut
{
    juce::MemoryBlock& data;
    juce::int64 failWritesFrom;
};

struct ReaderRecord
{
    std::shared_ptr<void> keepAlive;
};

// Opens an edit cycle for a single edit made outside one.
class Document::AutoEdit
{
public:
    explicit AutoEdit(Document& d) : document(d), opened(!d.editing)
    {
        if (opened)
            document.beginEditing();
    }
    ~AutoEdit()
    {
        if (opened)
            document.endEditing();
    }

private:
    Document& document;
    const bool opened;
};

Document::Document(const ARA::ARAFactory* factory, DocumentOptions o)
    : serial(nextSerial++), options(o)
{
    const auto name = options.name.toStdString();
    ARA::ARADocumentProperties properties;
    properties.name = name.c_str();
    controller = factory->createDocumentControllerWithDocument(this, &properties);
}

Document::~Document()
{
    if (!controller->getPlaybackRenderers().empty() || !controller->getEditorRenderers().empty() ||
        !controller->getEditorViews().empty())
        arastandin::reportMisuse("document destroyed while plug-in instances are still bound");
    {
        const AutoEdit edit(*this);
        while (!regions.empty())
            destroyRegion({serial, regions.begin()->first});
        while (!modifications.empty())
            destroyModification({serial, modifications.begin()->first});
        while (!sources.empty())
            destroySource({serial, sources.begin()->first});
    }
    controller->destroyDocumentController();
}

void Document::beginEditing()
{
    if (editing)
    {
        arastandin::reportMisuse("edit cycle begun twice");
        return;
    }
    editing = true;
    controller->beginEditing();
}

void Document::endEditing()
{
    if (!editing)
    {
        arastandin::reportMisuse("edit cycle ended without beginning");
        return;
    }
    controller->endEditing();
    editing = false;
}

bool Document::checkDocument(int documentSerial) const
{
    if (documentSerial == serial)
        return true;
    arastandin::reportMisuse("object of another document");
    return false;
}

namespace
{

// The record behind a handle of this document, or null (reported) when it is gone.
template <typename Record>
Record* findRecord(const std::map<int, std::unique_ptr<Record>>& records, int id, const char* gone)
{
    const auto found = records.find(id);
    if (found != records.end())
        return found->second.get();
    arastandin::reportMisuse(gone);
    return nullptr;
}

} // namespace

Document::SourceRecord* Document::lookUp(Source source) const
{
    return checkDocument(source.document)
               ? findRecord(sources, source.id, "audio source used after it was destroyed")
               : nullptr;
}

Document::ModificationRecord* Document::lookUp(Modification modification) const
{
    return checkDocument(modification.document)
               ? findRecord(modifications, modification.id,
                            "audio modification used after it was destroyed")
               : nullptr;
}

Document::RegionRecord* Document::lookUp(Region region) const
{
    return checkDocument(region.document)
               ? findRecord(regions, region.id, "playback region used after it was destroyed")
               : nullptr;
}

ARA::PlugIn::AudioSource* Document::findSource(Source source) const
{
    const auto* record = lookUp(source);
    return record != nullptr ? record->plugIn : nullptr;
}

ARA::PlugIn::AudioModification* Document::findModification(Modification modification) const
{
    const auto* record = lookUp(modification);
    return record != nullptr ? record->plugIn : nullptr;
}

ARA::PlugIn::PlaybackRegion* Document::findRegion(Region region) const
{
    const auto* record = lookUp(region);
    return record != nullptr ? record->plugIn : nullptr;
}

Source Document::createSource(const SourceOptions& sourceOptions)
{
    jassert(sourceOptions.audio != nullptr);
    if (sourceOptions.audio == nullptr)
        return {};
    const AutoEdit edit(*this);
    const auto id = nextObjectId++;
    auto record = std::make_unique<SourceRecord>();
    record->state->audio = sourceOptions.audio;

    const auto name = utf8(sourceOptions.name);
    const auto persistentId = sourceOptions.persistentId.isNotEmpty()
                                  ? sourceOptions.persistentId.toStdString()
                                  : "source-" + std::to_string(id);
    ARA::ARAAudioSourceProperties properties;
    properties.name = nameOrNull(sourceOptions.name, name);
    properties.persistentID = persistentId.c_str();
    properties.sampleCount = sourceOptions.audio->getNumSamples();
    properties.sampleRate = sourceOptions.audio->getSampleRate();
    properties.channelCount = sourceOptions.audio->getNumChannels();

    auto* hostRef = reinterpret_cast<ARA::ARAAudioSourceHostRef>(record.get());
    record->plugIn = controller->createAudioSource(hostRef, &properties);
    sources[id] = std::move(record);
    return {serial, id};
}

void Document::updateSource(Source source, const SourceOptions& sourceOptions)
{
    auto* record = lookUp(source);
    if (record == nullptr)
        return;
    const AutoEdit edit(*this);
    auto audio = sourceOptions.audio != nullptr ? sourceOptions.audio : record->state->getAudio();
    const auto name = utf8(sourceOptions.name);
    const auto persistentId = sourceOptions.persistentId.isNotEmpty()
                                  ? sourceOptions.persistentId.toStdString()
                                  : record->plugIn->getPersistentID();
    ARA::ARAAudioSourceProperties properties;
    properties.name = nameOrNull(sourceOptions.name, name);
    properties.persistentID = persistentId.c_str();
    properties.sampleCount = audio->getNumSamples();
    properties.sampleRate = audio->getSampleRate();
    properties.channelCount = audio->getNumChannels();

    // Readers made for the old format stop during the "will update" call; only then does
    // the audio behind the source change.
    controller->updateAudioSourceProperties(record->plugIn, &properties);
    const juce::SpinLock::ScopedLockType lock(record->state->audioLock);
    record->state->audio = std::move(audio);
}

void Document::enableSampleAccess(Source source, bool enable)
{
    auto* record = lookUp(source);
    if (record == nullptr)
        return;
    const AutoEdit edit(*this);
    // Reads are allowed from before the plug-in hears of access until after it let go of it.
    if (enable)
        record->state->accessEnabled = true;
    controller->enableAudioSourceSamplesAccess(record->plugIn, enable);
    if (!enable)
        record->state->accessEnabled = false;
}

void Document::notifyContentChanged(Source source, ARA::ContentUpdateScopes scopes)
{
    auto* record = lookUp(source);
    if (record == nullptr)
        return;
    const AutoEdit edit(*this);
    controller->updateAudioSourceContent(record->plugIn, scopes);
}

void Document::destroySource(Source source)
{
    auto* record = lookUp(source);
    if (record == nullptr)
        return;
    const AutoEdit edit(*this);
    // The host's own bookkeeping goes first for what hangs off the source.
    std::vector<int> children;
    for (const auto& [id, modification] : modifications)
        if (modification->plugIn->getAudioSource() == record->plugIn)
            children.push_back(id);
    if (!children.empty())
        arastandin::reportMisuse("audio source destroyed before its modifications");
    for (const auto id : children)
        destroyModification({serial, id});

    if (record->state->accessEnabled)
        controller->enableAudioSourceSamplesAccess(record->plugIn, false);
    record->state->accessEnabled = false;
    controller->destroyAudioSource(record->plugIn);
    record->state->destroyed = true;
    sources.erase(source.id);
}

Modification Document::createModification(Source source, const ModificationOptions& o)
{
    auto* record = lookUp(source);
    if (record == nullptr)
        return {};
    const AutoEdit edit(*this);
    const auto id = nextObjectId++;
    auto modification = std::make_unique<ModificationRecord>();
    const auto name = utf8(o.name);
    const auto persistentId = o.persistentId.isNotEmpty() ? o.persistentId.toStdString()
                                                          : "modification-" + std::to_string(id);
    ARA::ARAAudioModificationProperties properties;
    properties.name = nameOrNull(o.name, name);
    properties.persistentID = persistentId.c_str();
    auto* hostRef = reinterpret_cast<ARA::ARAAudioModificationHostRef>(modification.get());
    modification->plugIn =
        controller->createAudioModification(record->plugIn, hostRef, &properties);
    modifications[id] = std::move(modification);
    return {serial, id};
}

Modification Document::cloneModification(Modification original, const ModificationOptions& o)
{
    auto* record = lookUp(original);
    if (record == nullptr)
        return {};
    const AutoEdit edit(*this);
    const auto id = nextObjectId++;
    auto modification = std::make_unique<ModificationRecord>();
    const auto name = utf8(o.name);
    const auto persistentId = o.persistentId.isNotEmpty() ? o.persistentId.toStdString()
                                                          : "modification-" + std::to_string(id);
    ARA::ARAAudioModificationProperties properties;
    properties.name = nameOrNull(o.name, name);
    properties.persistentID = persistentId.c_str();
    auto* hostRef = reinterpret_cast<ARA::ARAAudioModificationHostRef>(modification.get());
    modification->plugIn = controller->cloneAudioModification(record->plugIn, hostRef, &properties);
    modifications[id] = std::move(modification);
    return {serial, id};
}

void Document::updateModification(Modification modification, const ModificationOptions& o)
{
    auto* record = lookUp(modification);
    if (record == nullptr)
        return;
    const AutoEdit edit(*this);
    const auto name = utf8(o.name);
    const auto persistentId = o.persistentId.isNotEmpty() ? o.persistentId.toStdString()
                                                          : record->plugIn->getPersistentID();
    ARA::ARAAudioModificationProperties properties;
    properties.name = nameOrNull(o.name, name);
    properties.persistentID = persistentId.c_str();
    controller->updateAudioModificationProperties(record->plugIn, &properties);
}

void Document::destroyModification(Modification modification)
{
    auto* record = lookUp(modification);
    if (record == nullptr)
        return;
    const AutoEdit edit(*this);
    std::vector<int> children;
    for (const auto& [id, region] : regions)
        if (region->plugIn->getAudioModification() == record->plugIn)
            children.push_back(id);
    if (!children.empty())
        arastandin::reportMisuse("audio modification destroyed before its playback regions");
    for (const auto id : children)
        destroyRegion({serial, id});
    controller->destroyAudioModification(record->plugIn);
    modifications.erase(modification.id);
}

Region Document::createRegion(Modification modification, const RegionOptions& o)
{
    auto* record = lookUp(modification);
    if (record == nullptr)
        return {};
    const AutoEdit edit(*this);
    const auto id = nextObjectId++;
    auto region = std::make_unique<RegionRecord>();
    const auto name = utf8(o.name);
    ARA::ARAPlaybackRegionProperties properties;
    properties.startInPlaybackTime = o.startInPlaybackTime;
    properties.durationInPlaybackTime = o.durationInPlaybackTime;
    properties.startInModificationTime = o.startInModificationTime;
    properties.durationInModificationTime = o.durationInModificationTime;
    properties.name = nameOrNull(o.name, name);
    auto* hostRef = reinterpret_cast<ARA::ARAPlaybackRegionHostRef>(region.get());
    region->plugIn = controller->createPlaybackRegion(record->plugIn, hostRef, &properties);
    regions[id] = std::move(region);
    return {serial, id};
}

void Document::updateRegion(Region region, const RegionOptions& o)
{
    auto* record = lookUp(region);
    if (record == nullptr)
        return;
    const AutoEdit edit(*this);
    const auto name = utf8(o.name);
    ARA::ARAPlaybackRegionProperties properties;
    properties.startInPlaybackTime = o.startInPlaybackTime;
    properties.durationInPlaybackTime = o.durationInPlaybackTime;
    properties.startInModificationTime = o.startInModificationTime;
    properties.durationInModificationTime = o.durationInModificationTime;
    properties.name = nameOrNull(o.name, name);
    controller->updatePlaybackRegionProperties(record->plugIn, &properties);
}

void Document::unassignEverywhere(ARA::PlugIn::PlaybackRegion* region)
{
    const auto removeFrom = [region](auto* renderer)
    {
        const auto& assigned = renderer->getPlaybackRegions();
        if (std::find(assigned.begin(), assigned.end(), region) != assigned.end())
            renderer->removePlaybackRegion(region);
    };
    for (auto* renderer : controller->getPlaybackRenderers())
        removeFrom(renderer);
    for (auto* renderer : controller->getEditorRenderers())
        removeFrom(renderer);
}

void Document::destroyRegion(Region region)
{
    auto* record = lookUp(region);
    if (record == nullptr)
        return;
    const AutoEdit edit(*this);
    unassignEverywhere(record->plugIn);
    controller->destroyPlaybackRegion(record->plugIn);
    regions.erase(region.id);
}

bool Document::store(juce::MemoryBlock& archive, const StoreOptions& storeOptions)
{
    archive.reset();
    ArchiveOut out{archive, storeOptions.failWritesFrom};
    auto* archiveRef = reinterpret_cast<ARA::ARAArchiveWriterHostRef>(&out);
    if (!storeOptions.onlyModifications.has_value())
        return controller->storeObjectsToArchive(archiveRef, nullptr);

    ARA::ARAStoreObjectsFilter filter;
    filter.documentData = false;
    for (const auto& modification : *storeOptions.onlyModifications)
        if (const auto* plugIn = findModification(modification))
        {
            filter.audioModifications.push_back(plugIn);
            const auto* source = plugIn->getAudioSource();
            if (std::find(filter.audioSources.begin(), filter.audioSources.end(), source) ==
                filter.audioSources.end())
                filter.audioSources.push_back(source);
        }
    return controller->storeObjectsToArchive(archiveRef, &filter);
}

bool Document::restore(const juce::MemoryBlock& archive, const RestoreOptions& restoreOptions)
{
    const AutoEdit edit(*this);
    ArchiveIn in{archive, restoreOptions.failReadsFrom};
    auto* archiveRef = reinterpret_cast<ARA::ARAArchiveReaderHostRef>(&in);
    if (!restoreOptions.modificationMapping.has_value())
        return controller->restoreObjectsFromArchive(archiveRef, nullptr);

    // The filter refers to IDs by pointer; keep the strings alive for the call.
    std::vector<std::string> archivedIds, currentIds;
    for (const auto& [archivedId, modification] : *restoreOptions.modificationMapping)
        if (const auto* plugIn = findModification(modification))
        {
            archivedIds.push_back(archivedId.toStdString());
            currentIds.push_back(plugIn->getPersistentID());
        }
    ARA::ARARestoreObjectsFilter filter;
    filter.documentData = false;
    for (size_t i = 0; i < archivedIds.size(); ++i)
    {
        filter.audioModificationArchiveIDs.push_back(archivedIds[i].c_str());
        filter.audioModificationCurrentIDs.push_back(currentIds[i].c_str());
    }
    return controller->restoreObjectsFromArchive(archiveRef, &filter);
}

Instance* Document::bind(juce::AudioProcessor& processor, Roles roles)
{
    auto* extension = dynamic_cast<juce::AudioProcessorARAExtension*>(&processor);
    if (extension == nullptr)
    {
        arastandin::reportMisuse("processor without the ARA extension bound");
        return nullptr;
    }
    if (extension->isBoundToARA())
    {
        arastandin::reportMisuse("plug-in instance bound to ARA twice");
        return nullptr;
    }
    const ARA::ARAPlugInInstanceRoleFlags known =
        ARA::kARAPlaybackRendererRole | ARA::kARAEditorRendererRole | ARA::kARAEditorViewRole;
    ARA::ARAPlugInInstanceRoleFlags assigned = 0;
    if (roles.playbackRenderer)
        assigned |= ARA::kARAPlaybackRendererRole;
    if (roles.editorRenderer)
        assigned |= ARA::kARAEditorRendererRole;
    if (roles.editorView)
        assigned |= ARA::kARAEditorViewRole;
    extension->bindToARA(controller, known, assigned);
    instances.push_back(std::make_unique<Instance>(*this, *extension));
    return instances.back().get();
}

std::vector<double> Document::getPositionRequests() const
{
    const std::lock_guard<std::mutex> lock(requestsLock);
    return positionRequests;
}

ARA::ARAAudioReaderHostRef Document::createAudioReaderForSource(ARA::ARAAudioSourceHostRef source,
                                                                bool) const noexcept
{
    const auto* record = reinterpret_cast<const SourceRecord*>(source);
    return reinterpret_cast<ARA::ARAAudioReaderHostRef>(new ReaderRecord{record->state});
}

bool Document::readAudioSamples(ARA::ARAAudioReaderHostRef reader, ARA::ARASamplePosition position,
                                ARA::ARASampleCount samplesPerChannel,
                                void* const buffers[]) const noexcept
{
    const auto* readerRecord = reinterpret_cast<const ReaderRecord*>(reader);
    auto* state = static_cast<SourceState*>(readerRecord->keepAlive.get());
    if (state->destroyed)
    {
        arastandin::reportMisuse("samples read from a destroyed audio source");
        return false;
    }
    if (!state->accessEnabled)
    {
        arastandin::reportMisuse("samples read while sample access is disabled");
        return false;
    }
    const auto audio = state->getAudio();
    if (position < 0 || samplesPerChannel < 0 ||
        position + samplesPerChannel > audio->getNumSamples() ||
        samplesPerChannel > std::numeric_limits<int>::max())
    {
        arastandin::reportMisuse("samples read outside the audio source");
        return false;
    }
    return audio->read(reinterpret_cast<float* const*>(buffers), position,
                       static_cast<int>(samplesPerChannel));
}

void Document::destroyAudioReader(ARA::ARAAudioReaderHostRef reader) const noexcept
{
    delete reinterpret_cast<ReaderRecord*>(reader);
}

ARA::ARASize Document::getArchiveSize(ARA::ARAArchiveReaderHostRef archive) const noexcept
{
    return reinterpret_cast<const ArchiveIn*>(archive)->data.getSize();
}

bool Document::readBytesFromArchive(ARA::ARAArchiveReaderHostRef archive, ARA::ARASize position,
                                    ARA::ARASize length, ARA::ARAByte buffer[]) const noexcept
{
    const auto* in = reinterpret_cast<const ArchiveIn*>(archive);
    const auto end = position + length;
    if (end > in->data.getSize() ||
        (in->failReadsFrom >= 0 && end > static_cast<ARA::ARASize>(in->failReadsFrom)))
        return false;
    std::memcpy(buffer, static_cast<const char*>(in->data.getData()) + position, length);
    return true;
}

bool Document::writeBytesToArchive(ARA::ARAArchiveWriterHostRef archive, ARA::ARASize position,
                                   ARA::ARASize length, const ARA::ARAByte buffer[]) const noexcept
{
    auto* out = reinterpret_cast<ArchiveOut*>(archive);
    const auto end = position + length;
    if (out->failWritesFrom >= 0 && end > static_cast<ARA::ARASize>(out->failWritesFrom))
        return false;
    if (end > out->data.getSize())
        out->data.setSize(end, true);
    std::memcpy(static_cast<char*>(out->data.getData()) + position, buffer, length);
    return true;
}

bool Document::providesPlaybackController() const noexcept
{
    return options.offersPlaybackController;
}

void Document::requestStartPlayback() const noexcept
{
    if (transportToMove != nullptr)
        transportToMove->setPlaying(true);
}

void Document::requestStopPlayback() const noexcept
{
    if (transportToMove != nullptr)
        transportToMove->setPlaying(false);
}

void Document::requestSetPlaybackPosition(ARA::ARATimePosition timePosition) const noexcept
{
    {
        const std::lock_guard<std::mutex> lock(requestsLock);
        positionRequests.push_back(timePosition);
    }
    if (transportToMove != nullptr)
        transportToMove->requestPosition(timePosition);
}

} // namespace arahost
