/*
 * Keeps the host's half of an ARA document and passes edits on to the plug-in's document
 * controller. Callers hold handles made of a document serial and an object id; an edit method
 * resolves the handle to a record, has AutoEdit open an edit cycle if none is open, fills an ARA
 * property struct and calls the controller. The address of a source, modification or region record
 * doubles as the host reference given to the plug-in, so records live on the heap behind maps
 * keyed by id. Objects are destroyed from the leaves up: regions, then modifications, then
 * sources. Documents in the process share a use count per factory and the counters that number
 * documents and objects.
 */
#include "platform/ara/host/Document.h"

#include "platform/ara/host/DocumentRecords.h"
#include "platform/ara/host/HostThread.h"
#include "platform/ara/host/Misuse.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace arahost
{

namespace
{
std::atomic<int> nextSerial{1};
// One counter serves sources, modifications, regions and tracks of all documents, so an id taken
// from one document does not turn up in another. It starts at 1, which leaves 0 free to mean the
// first track in sequenceOf.
std::atomic<int> nextObjectId{1};

std::string utf8(const std::optional<juce::String>& text)
{
    return text.has_value() ? text->toStdString() : std::string();
}

// Keeps "no name" apart from "empty name": an unset text gives null, while a text set to "" gives
// a pointer to an empty string. The result points into stored, so callers hold that string in a
// local variable until the ARA call has returned.
const char* nameOrNull(const std::optional<juce::String>& text, const std::string& stored)
{
    return text.has_value() ? stored.c_str() : nullptr;
}

void ARA_CALL onPlugInAssert(ARA::ARAAssertCategory category, const void* problem,
                             const char* diagnosis)
{
    // The diagnosis may be null, and printing a null pointer with %s is undefined, hence the empty
    // string in its place.
    std::fprintf(stderr, "ARA assertion in the plug-in (category %d, %p): %s\n",
                 static_cast<int>(category), problem, diagnosis != nullptr ? diagnosis : "");
    reportMisuse("the plug-in reported a broken rule of ARA");
}
// ARA is given the address of this variable, not the function itself, so it needs static storage:
// a local would be gone once useFactory returned.
ARA::ARAAssertFunction assertFunction = &onPlugInAssert;

// A factory is initialised once for all the documents that use it, as a host that loads a
// module does, and uninitialised when the last of them goes.
std::mutex factoriesLock;
std::map<const ARA::ARAFactory*, int> factoryUsers;

void useFactory(const ARA::ARAFactory* factory)
{
    // Held across the initialisation too, so a second document on another thread cannot see a
    // count of 1 and go on before the factory is ready.
    const std::lock_guard<std::mutex> lock(factoriesLock);
    // A factory not yet in the map starts at 0. The first document reads 0 and goes on to
    // initialise; a second reads 1 and returns, leaving the count at 2.
    if (factoryUsers[factory]++ > 0)
        return;
    // Picks the highest API generation both sides can use: a factory that supports less than 2.0
    // Final gets its own highest, one that supports more is held to 2.0 Final.
    ARA::ARAInterfaceConfiguration configuration{
        ARA_IMPLEMENTED_STRUCT_SIZE(ARAInterfaceConfiguration, assertFunctionAddress),
        std::min<ARA::ARAAPIGeneration>(factory->highestSupportedApiGeneration,
                                        ARA::kARAAPIGeneration_2_0_Final),
        &assertFunction};
    factory->initializeARAWithConfiguration(&configuration);
}

void releaseFactory(const ARA::ARAFactory* factory)
{
    const std::lock_guard<std::mutex> lock(factoriesLock);
    // With two documents the first release brings the count from 2 to 1 and stops here; the second
    // reaches 0 and uninitialises. Erasing the entry lets a later document start again from 0 and
    // initialise anew.
    if (--factoryUsers[factory] > 0)
        return;
    factoryUsers.erase(factory);
    factory->uninitializeARA();
}
} // namespace

// Opens an edit cycle for a single edit made outside one.
class Document::AutoEdit
{
public:
    // Remembers whether this object opened the cycle, because edits nest: destroySource may call
    // destroyModification, whose own AutoEdit then finds editing already true and leaves the cycle
    // alone. Only the outermost one ends it, and a cycle the caller began stays open.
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

// A null playback interface in hostInstance tells the plug-in that this host offers no playback
// control. The factory has to be in use before it is asked for a controller; the destructor undoes
// these steps in the opposite order.
Document::Document(const ARA::ARAFactory* plugInFactory, DocumentOptions o)
    : serial(nextSerial++), options(o), factory(plugInFactory),
      hostInstance(this, this, this, this, o.offersPlaybackController ? this : nullptr)
{
    useFactory(factory);
    const auto name = options.name.toStdString();
    const ARA::ARADocumentProperties properties{
        ARA_IMPLEMENTED_STRUCT_SIZE(ARADocumentProperties, name), name.c_str()};
    // hostInstance is a member because the plug-in calls back through it for as long as the
    // controller exists. The properties and the name they point to are needed only during this
    // call.
    controller = std::make_unique<ARA::Host::DocumentController>(
        factory->createDocumentControllerWithDocument(&hostInstance, &properties));

    // Every region lies on one track of one timeline, as in a DAW's arrangement.
    const AutoEdit edit(*this);
    const ARA::ARAMusicalContextProperties contextProperties{
        ARA_IMPLEMENTED_STRUCT_SIZE(ARAMusicalContextProperties, color), "Timeline", 0, nullptr};
    // The timeline comes before the track, since the region sequence properties below refer to it.
    musicalContext = controller->createMusicalContext(
        reinterpret_cast<ARA::ARAMusicalContextHostRef>(this), &contextProperties);
    const ARA::ARARegionSequenceProperties sequenceProperties{
        ARA_IMPLEMENTED_STRUCT_SIZE(ARARegionSequenceProperties, color), "Track", 0, musicalContext,
        nullptr};
    regionSequence = controller->createRegionSequence(
        reinterpret_cast<ARA::ARARegionSequenceHostRef>(this), &sequenceProperties);
}

Document::~Document()
{
    // The plug-in instances are gone by now: one that still held regions cannot be asked to
    // give them back.
    for (const auto& instance : instances)
    {
        if (!instance->released &&
            (!instance->playbackRegions.empty() || !instance->editorRegions.empty()))
            reportMisuse("document destroyed while a plug-in instance still holds regions");
        // Set before the regions go, because destroyRegion below calls unassign on each of these
        // instances.
        instance->released = true;
    }
    {
        // The inner block ends the cycle opened here before the document controller itself is
        // destroyed.
        const AutoEdit edit(*this);
        // Each pass erases the entry it names, which is what ends the loop. Going from regions to
        // modifications to sources means the child checks in the destroy methods find nothing left
        // to report.
        while (!regions.empty())
            destroyRegion({serial, regions.begin()->first});
        while (!modifications.empty())
            destroyModification({serial, modifications.begin()->first});
        while (!sources.empty())
            destroySource({serial, sources.begin()->first});
        // Region sequences refer to the musical context, so the further tracks and the first one
        // go before it.
        for (const auto& [id, sequence] : tracks)
            controller->destroyRegionSequence(sequence);
        controller->destroyRegionSequence(regionSequence);
        controller->destroyMusicalContext(musicalContext);
    }
    controller->destroyDocumentController();
    releaseFactory(factory);
}

ARA::ARADocumentControllerRef Document::getControllerRef() const
{
    return controller->getRef();
}

void Document::beginEditing()
{
    const HostThread::Call call(options.hostThread, "beginEditing");
    if (editing)
    {
        reportMisuse("edit cycle begun twice");
        return;
    }
    // Set before the controller is called, and cleared in endEditing only after its call returns,
    // so isEditing() holds for anything that runs inside either call.
    editing = true;
    controller->beginEditing();
}

void Document::endEditing()
{
    const HostThread::Call call(options.hostThread, "endEditing");
    if (!editing)
    {
        reportMisuse("edit cycle ended without beginning");
        return;
    }
    controller->endEditing();
    editing = false;
}

void Document::notifyModelUpdates()
{
    const HostThread::Call call(options.hostThread, "notifyModelUpdates");
    controller->notifyModelUpdates();
}

// Handles carry their document's serial. It is compared before any id is looked up; otherwise a
// foreign handle would be reported as a destroyed object, since its id is not found here either.
bool Document::checkDocument(int documentSerial) const
{
    if (documentSerial == serial)
        return true;
    reportMisuse("object of another document");
    return false;
}

namespace
{

// The record behind a handle of this document, or null (reported) when it is gone.
template <typename Record>
Record* findRecord(const std::map<int, std::unique_ptr<Record>>& records, int id, const char* gone)
{
    const auto found = records.find(id);
    // The map keeps ownership. The pointer stays good while other entries come and go, but not
    // after its own entry is erased.
    if (found != records.end())
        return found->second.get();
    reportMisuse(gone);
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

ARA::ARAAudioSourceRef Document::plugInRef(Source source) const
{
    const auto* record = lookUp(source);
    return record != nullptr ? record->plugIn : nullptr;
}

ARA::ARAAudioModificationRef Document::plugInRef(Modification modification) const
{
    const auto* record = lookUp(modification);
    return record != nullptr ? record->plugIn : nullptr;
}

ARA::ARAPlaybackRegionRef Document::plugInRef(Region region) const
{
    const auto* record = lookUp(region);
    return record != nullptr ? record->plugIn : nullptr;
}

namespace
{
// The struct returned holds bare pointers to the name and the persistent ID, so both strings must
// outlive the ARA call it is passed to. Length, rate and channel count are read from the audio
// now; a later change reaches the plug-in only through updateSource.
ARA::ARAAudioSourceProperties sourceProperties(const char* name, const std::string& persistentId,
                                               const AudioProvider& audio)
{
    ARA::ARAAudioSourceProperties properties{};
    // The size tells the plug-in which fields are filled in, up to and including the one named
    // here. Filling in a later field means naming that one instead.
    properties.structSize =
        ARA_IMPLEMENTED_STRUCT_SIZE(ARAAudioSourceProperties, merits64BitSamples);
    properties.name = name;
    properties.persistentID = persistentId.c_str();
    properties.sampleCount = audio.getNumSamples();
    properties.sampleRate = audio.getSampleRate();
    properties.channelCount = audio.getNumChannels();
    properties.merits64BitSamples = false;
    return properties;
}

// As with sourceProperties, the result points into the caller's strings and must not outlive them.
ARA::ARAAudioModificationProperties modificationProperties(const char* name,
                                                           const std::string& persistentId)
{
    return {ARA_IMPLEMENTED_STRUCT_SIZE(ARAAudioModificationProperties, persistentID), name,
            persistentId.c_str()};
}
} // namespace

Source Document::createSource(const SourceOptions& sourceOptions)
{
    const HostThread::Call call(options.hostThread, "createAudioSource");
    jassert(sourceOptions.audio != nullptr);
    if (sourceOptions.audio == nullptr)
        return {};
    const AutoEdit edit(*this);
    const auto id = nextObjectId++;
    auto record = std::make_unique<SourceRecord>();
    record->state->audio = sourceOptions.audio;
    // Without an ID from the caller one is made from the object id, such as "source-7" for id 7.
    // The counter runs on across documents, so the same source made in a second document gets a
    // different ID; pass one explicitly where an archive has to match.
    record->persistentId = sourceOptions.persistentId.isNotEmpty()
                               ? sourceOptions.persistentId.toStdString()
                               : "source-" + std::to_string(id);
    const auto name = utf8(sourceOptions.name);
    const auto properties = sourceProperties(nameOrNull(sourceOptions.name, name),
                                             record->persistentId, *sourceOptions.audio);
    // The plug-in hands this address back when it calls the host about the source. Moving the
    // unique_ptr into the map below leaves the record where it is, so the reference stays valid.
    auto* hostRef = reinterpret_cast<ARA::ARAAudioSourceHostRef>(record.get());
    record->plugIn = controller->createAudioSource(hostRef, &properties);
    sources[id] = std::move(record);
    return {serial, id};
}

// An unset audio or empty persistent ID keeps the present one. The name is not kept in the record,
// so leaving it unset sends null rather than the former name.
void Document::updateSource(Source source, const SourceOptions& sourceOptions)
{
    const HostThread::Call call(options.hostThread, "updateAudioSourceProperties");
    auto* record = lookUp(source);
    if (record == nullptr)
        return;
    const AutoEdit edit(*this);
    // Holds on to the audio to be used from here on, so the properties below describe the same
    // object that is stored at the end.
    auto audio = sourceOptions.audio != nullptr ? sourceOptions.audio : record->state->getAudio();
    if (sourceOptions.persistentId.isNotEmpty())
        record->persistentId = sourceOptions.persistentId.toStdString();
    const auto name = utf8(sourceOptions.name);
    const auto properties =
        sourceProperties(nameOrNull(sourceOptions.name, name), record->persistentId, *audio);

    // Readers made for the old format stop during the update; only then does the audio behind
    // the source change.
    controller->updateAudioSourceProperties(record->plugIn, &properties);
    // Sample reads come from any thread, hence the lock around the swap. It is released before the
    // AutoEdit above ends the cycle, as locals are destroyed in reverse order, so the plug-in's
    // work in endEditing does not run under a spin lock.
    const juce::SpinLock::ScopedLockType lock(record->state->audioLock);
    record->state->audio = std::move(audio);
}

void Document::enableSampleAccess(Source source, bool enable)
{
    const HostThread::Call call(options.hostThread, "enableAudioSourceSamplesAccess");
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
    const HostThread::Call call(options.hostThread, "updateAudioSourceContent");
    auto* record = lookUp(source);
    if (record == nullptr)
        return;
    const AutoEdit edit(*this);
    // The null range means the whole source rather than a stretch of it.
    controller->updateAudioSourceContent(record->plugIn, nullptr, scopes);
}

void Document::destroySource(Source source)
{
    const HostThread::Call call(options.hostThread, "destroyAudioSource");
    auto* record = lookUp(source);
    if (record == nullptr)
        return;
    const AutoEdit edit(*this);
    // The host's own bookkeeping goes first for what hangs off the source.
    std::vector<int> children;
    // Ids are gathered first because destroyModification erases from this map, which would
    // invalidate the iterator of a loop still running over it.
    for (const auto& [id, modification] : modifications)
        if (modification->source == source.id)
            children.push_back(id);
    if (!children.empty())
        reportMisuse("audio source destroyed before its modifications");
    // Leftover children are reported and then destroyed all the same, so the plug-in does not keep
    // modifications of a source that is gone. The record stays valid meanwhile, since only the
    // other maps change.
    for (const auto id : children)
        destroyModification({serial, id});

    // Access is withdrawn through the plug-in first and the flag falls afterwards, the same order
    // as in enableSampleAccess.
    if (record->state->accessEnabled)
        controller->enableAudioSourceSamplesAccess(record->plugIn, false);
    record->state->accessEnabled = false;
    controller->destroyAudioSource(record->plugIn);
    // The record dies with the erase on the next line, so this is the last point at which its
    // state can be marked.
    record->state->destroyed = true;
    sources.erase(source.id);
}

Modification Document::createModification(Source source, const ModificationOptions& o)
{
    const HostThread::Call call(options.hostThread, "createAudioModification");
    auto* record = lookUp(source);
    if (record == nullptr)
        return {};
    const AutoEdit edit(*this);
    return addModification(
        source.id, o,
        [&](auto hostRef, auto* properties)
        { return controller->createAudioModification(record->plugIn, hostRef, properties); });
}

Modification Document::cloneModification(Modification original, const ModificationOptions& o)
{
    const HostThread::Call call(options.hostThread, "cloneAudioModification");
    auto* record = lookUp(original);
    if (record == nullptr)
        return {};
    const AutoEdit edit(*this);
    // The clone belongs to the same source as its original but gets a record, id and persistent ID
    // of its own. Regions of the original are not copied.
    return addModification(
        record->source, o,
        [&](auto hostRef, auto* properties)
        { return controller->cloneAudioModification(record->plugIn, hostRef, properties); });
}

// The part shared by creating and cloning. It neither checks handles nor opens an edit cycle; both
// callers have done so before they get here.
Modification Document::addModification(int sourceId, const ModificationOptions& o,
                                       const MakeModification& makePlugIn)
{
    const auto id = nextObjectId++;
    auto modification = std::make_unique<ModificationRecord>();
    modification->source = sourceId;
    modification->persistentId = o.persistentId.isNotEmpty() ? o.persistentId.toStdString()
                                                             : "modification-" + std::to_string(id);
    const auto name = utf8(o.name);
    const auto properties =
        modificationProperties(nameOrNull(o.name, name), modification->persistentId);
    // The properties point to the local name and the record's own ID, so makePlugIn must use them
    // during the call. The record enters the map only afterwards, and until then no handle can
    // reach it.
    modification->plugIn = makePlugIn(
        reinterpret_cast<ARA::ARAAudioModificationHostRef>(modification.get()), &properties);
    modifications[id] = std::move(modification);
    return {serial, id};
}

void Document::updateModification(Modification modification, const ModificationOptions& o)
{
    const HostThread::Call call(options.hostThread, "updateAudioModificationProperties");
    auto* record = lookUp(modification);
    if (record == nullptr)
        return;
    // As in updateSource, an empty persistent ID keeps the old one, while an unset name is sent as
    // null.
    const AutoEdit edit(*this);
    if (o.persistentId.isNotEmpty())
        record->persistentId = o.persistentId.toStdString();
    const auto name = utf8(o.name);
    const auto properties = modificationProperties(nameOrNull(o.name, name), record->persistentId);
    controller->updateAudioModificationProperties(record->plugIn, &properties);
}

void Document::destroyModification(Modification modification)
{
    const HostThread::Call call(options.hostThread, "destroyAudioModification");
    auto* record = lookUp(modification);
    if (record == nullptr)
        return;
    const AutoEdit edit(*this);
    // Collected before anything is destroyed, for the same reason as in destroySource:
    // destroyRegion erases from the map being walked.
    std::vector<int> children;
    for (const auto& [id, region] : regions)
        if (region->modification == modification.id)
            children.push_back(id);
    if (!children.empty())
        reportMisuse("audio modification destroyed before its playback regions");
    for (const auto id : children)
        destroyRegion({serial, id});
    controller->destroyAudioModification(record->plugIn);
    modifications.erase(modification.id);
}

namespace
{
// Passes the times on as given, without checking or adjusting them. The name must outlive the ARA
// call, as in the other property helpers.
ARA::ARAPlaybackRegionProperties regionProperties(const RegionOptions& o, const char* name,
                                                  ARA::ARARegionSequenceRef sequence)
{
    ARA::ARAPlaybackRegionProperties properties{};
    properties.structSize = ARA_IMPLEMENTED_STRUCT_SIZE(ARAPlaybackRegionProperties, color);
    // Asks for no transformation, such as time-stretching, during playback.
    properties.transformationFlags = ARA::kARAPlaybackTransformationNoChanges;
    properties.startInModificationTime = o.startInModificationTime;
    properties.durationInModificationTime = o.durationInModificationTime;
    properties.startInPlaybackTime = o.startInPlaybackTime;
    properties.durationInPlaybackTime = o.durationInPlaybackTime;
    // Left null because the region sequence already belongs to a musical context.
    properties.musicalContextRef = nullptr;
    properties.regionSequenceRef = sequence;
    properties.name = name;
    properties.color = nullptr;
    return properties;
}
} // namespace

Track Document::createTrack(const juce::String& name)
{
    const HostThread::Call call(options.hostThread, "createRegionSequence");
    const AutoEdit edit(*this);
    const auto id = nextObjectId++;
    const auto text = name.toStdString();
    const ARA::ARARegionSequenceProperties properties{
        ARA_IMPLEMENTED_STRUCT_SIZE(ARARegionSequenceProperties, color), text.c_str(), 0,
        musicalContext, nullptr};
    // The host's reference is only handed back to it; the id will do.
    tracks[id] = controller->createRegionSequence(
        reinterpret_cast<ARA::ARARegionSequenceHostRef>(static_cast<std::intptr_t>(id)),
        &properties);
    return {serial, id};
}

ARA::ARARegionSequenceRef Document::sequenceOf(Track track) const
{
    // Id 0 stands for the document's first track. It is tested before the serial, so such a handle
    // is not reported as foreign, whatever document it names.
    if (track.id == 0)
        return regionSequence;
    if (!checkDocument(track.document))
        return regionSequence;
    const auto found = tracks.find(track.id);
    if (found != tracks.end())
        return found->second;
    // A foreign or unknown track is reported, and the region then lands on the first track, so
    // callers get a usable sequence either way.
    reportMisuse("track that this document never made");
    return regionSequence;
}

Region Document::createRegion(Modification modification, const RegionOptions& o)
{
    const HostThread::Call call(options.hostThread, "createPlaybackRegion");
    auto* record = lookUp(modification);
    if (record == nullptr)
        return {};
    const AutoEdit edit(*this);
    const auto id = nextObjectId++;
    auto region = std::make_unique<RegionRecord>();
    region->modification = modification.id;
    const auto name = utf8(o.name);
    const auto properties = regionProperties(o, nameOrNull(o.name, name), sequenceOf(o.track));
    // As with sources, the record's heap address is the host reference, and it outlives the move
    // into the map.
    auto* hostRef = reinterpret_cast<ARA::ARAPlaybackRegionHostRef>(region.get());
    region->plugIn = controller->createPlaybackRegion(record->plugIn, hostRef, &properties);
    regions[id] = std::move(region);
    return {serial, id};
}

void Document::updateRegion(Region region, const RegionOptions& o)
{
    const HostThread::Call call(options.hostThread, "updatePlaybackRegionProperties");
    auto* record = lookUp(region);
    if (record == nullptr)
        return;
    const AutoEdit edit(*this);
    const auto name = utf8(o.name);
    // The whole set of properties is replaced, not merged. Options whose track id is 0 move the
    // region to the first track even if it lay on another.
    const auto properties = regionProperties(o, nameOrNull(o.name, name), sequenceOf(o.track));
    controller->updatePlaybackRegionProperties(record->plugIn, &properties);
}

void Document::destroyRegion(Region region)
{
    const HostThread::Call call(options.hostThread, "destroyPlaybackRegion");
    if (lookUp(region) == nullptr)
        return;
    const AutoEdit edit(*this);
    // A host takes a region from every renderer before it destroys it.
    for (const auto& instance : instances)
        instance->unassign(region);
    // The lookup above has shown that the entry exists. Without that check, operator[] would
    // insert a null record and this line would dereference it.
    controller->destroyPlaybackRegion(regions[region.id]->plugIn);
    regions.erase(region.id);
}

bool Document::store(juce::MemoryBlock& archive, const StoreOptions& storeOptions)
{
    const HostThread::Call call(options.hostThread, "storeObjectsToArchive");
    // Emptied before the plug-in writes, so nothing of an earlier archive remains, even when
    // storing fails.
    archive.reset();
    // Lives on the stack and is known to the plug-in by its address, so the archive reference is
    // good only until this method returns.
    ArchiveOut out{archive, storeOptions.failWritesFrom};
    auto* archiveRef = reinterpret_cast<ARA::ARAArchiveWriterHostRef>(&out);
    // A null filter stores everything. A list that is set but empty is a different case: it goes
    // on to pass a filter naming no objects.
    if (!storeOptions.onlyModifications.has_value())
        return controller->storeObjectsToArchive(archiveRef, nullptr);

    std::vector<ARA::ARAAudioSourceRef> sourceRefs;
    std::vector<ARA::ARAAudioModificationRef> modificationRefs;
    for (const auto& modification : *storeOptions.onlyModifications)
        if (const auto* record = lookUp(modification))
        {
            modificationRefs.push_back(record->plugIn);
            // The source is certain to be there, because destroySource takes its modifications
            // with it. Handles that no longer resolve were reported by lookUp and left out.
            const auto sourceRef = sources.at(record->source)->plugIn;
            // Each source is listed once: two modifications of one source give two modification
            // references but a single source reference.
            if (std::find(sourceRefs.begin(), sourceRefs.end(), sourceRef) == sourceRefs.end())
                sourceRefs.push_back(sourceRef);
        }
    // The false leaves out the document's own data, so only the objects listed are stored. The
    // struct refers to the vectors' memory, which must not change before the call.
    const ARA::ARAStoreObjectsFilter filter{
        ARA_IMPLEMENTED_STRUCT_SIZE(ARAStoreObjectsFilter, audioModificationRefs),
        false,
        sourceRefs.size(),
        sourceRefs.data(),
        modificationRefs.size(),
        modificationRefs.data()};
    return controller->storeObjectsToArchive(archiveRef, &filter);
}

bool Document::restore(const juce::MemoryBlock& archive, const RestoreOptions& restoreOptions)
{
    const HostThread::Call call(options.hostThread, "restoreObjectsFromArchive");
    const AutoEdit edit(*this);
    ArchiveIn in{archive, restoreOptions.failReadsFrom};
    auto* archiveRef = reinterpret_cast<ARA::ARAArchiveReaderHostRef>(&in);
    if (!restoreOptions.modificationMapping.has_value())
        return controller->restoreObjectsFromArchive(archiveRef, nullptr);

    // The filter refers to IDs by pointer; keep the strings alive for the call.
    std::vector<std::string> archivedIds;
    // The two lists are matched by index: archived[i] is the ID in the archive, current[i] the ID
    // of the modification that receives its state. A handle that does not resolve is skipped in
    // both, which keeps the pairs aligned.
    std::vector<const char*> archived, current;
    archivedIds.reserve(restoreOptions.modificationMapping->size());
    for (const auto& [archivedId, modification] : *restoreOptions.modificationMapping)
        if (const auto* record = lookUp(modification))
        {
            archivedIds.push_back(archivedId.toStdString());
            current.push_back(record->persistentId.c_str());
        }
    // Pointers are taken only once all strings are in place, since growing a vector may move its
    // strings and leave earlier pointers dangling.
    for (const auto& id : archivedIds)
        archived.push_back(id.c_str());
    // No document data and no audio sources are asked for, only the mapped modifications.
    const ARA::ARARestoreObjectsFilter filter{
        ARA_IMPLEMENTED_STRUCT_SIZE(ARARestoreObjectsFilter, audioModificationCurrentIDs),
        false,
        0,
        nullptr,
        nullptr,
        archived.size(),
        archived.data(),
        current.data()};
    return controller->restoreObjectsFromArchive(archiveRef, &filter);
}

// Passes the plug-in the roles this host knows and those it assigns, then keeps an Instance around
// the extension it gets back. On failure the misuse is reported, null is returned and nothing is
// stored.
Instance* Document::bind(const Binding& binding, Roles roles)
{
    const HostThread::Call call(options.hostThread, "bindToDocumentController");
    // All three roles are declared known, whatever is assigned, so the plug-in can tell a role it
    // was denied from one the host has never heard of. With only playbackRenderer and editorView
    // set, the editor renderer role is known but not assigned.
    const ARA::ARAPlugInInstanceRoleFlags known =
        ARA::kARAPlaybackRendererRole | ARA::kARAEditorRendererRole | ARA::kARAEditorViewRole;
    ARA::ARAPlugInInstanceRoleFlags assigned = 0;
    if (roles.playbackRenderer)
        assigned |= ARA::kARAPlaybackRendererRole;
    if (roles.editorRenderer)
        assigned |= ARA::kARAEditorRendererRole;
    if (roles.editorView)
        assigned |= ARA::kARAEditorViewRole;
    const auto* extension = binding(getControllerRef(), known, assigned);
    if (extension == nullptr)
    {
        reportMisuse("plug-in instance could not be bound");
        return nullptr;
    }
    // Held by unique_ptr so that the pointer returned stays valid when the vector grows.
    instances.push_back(std::make_unique<Instance>(*this, *extension));
    return instances.back().get();
}

std::vector<double> Document::getPositionRequests() const
{
    const std::lock_guard<std::mutex> lock(requestsLock);
    // The copy is made while the lock is held, so the caller can go through it while further
    // requests are recorded.
    return positionRequests;
}

float Document::getAnalysisProgress(Source source) const
{
    const auto* record = lookUp(source);
    // A handle that does not resolve also gives -1, so that value alone does not tell a missing
    // source from one not analysed yet.
    return record != nullptr ? record->state->analysisProgress.load() : -1.0f;
}

} // namespace arahost
