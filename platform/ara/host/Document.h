#pragma once

#include "platform/ara/host/HostObjects.h"
#include "platform/ara/host/Instance.h"

#include <ARA_Library/Dispatch/ARAHostDispatch.h>
#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace arahost
{

class Transport;

// How a plug-in instance is bound to a document: what its format hands the host (the VST3
// module's IPlugInEntryPoint2, the Audio Unit's property), given the document controller and
// the roles the host knows and assigns.
using Binding = std::function<const ARA::ARAPlugInExtensionInstance*(
    ARA::ARADocumentControllerRef, ARA::ARAPlugInInstanceRoleFlags knownRoles,
    ARA::ARAPlugInInstanceRoleFlags assignedRoles)>;

// One ARA document as a host keeps it, with the plug-in's document controller made through the
// plug-in's factory, spoken to only through the ARA interface. Every call is the message
// thread's, except that the plug-in's sample reads come from any thread. Plug-in instances
// bound here must be destroyed before the document, each after its regions were taken from it.
class Document : private ARA::Host::AudioAccessControllerInterface,
                 private ARA::Host::ArchivingControllerInterface,
                 private ARA::Host::ContentAccessControllerInterface,
                 private ARA::Host::ModelUpdateControllerInterface,
                 private ARA::Host::PlaybackControllerInterface
{
public:
    explicit Document(const ARA::ARAFactory* factory, DocumentOptions options = {});
    ~Document() override;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // The plug-in's references, for a tool of the plug-in's maker that asks the plug-in itself
    // about its objects; null when the handle is gone or foreign.
    ARA::ARADocumentControllerRef getControllerRef() const;
    ARA::ARAAudioSourceRef plugInRef(Source source) const;
    ARA::ARAAudioModificationRef plugInRef(Modification modification) const;
    ARA::ARAPlaybackRegionRef plugInRef(Region region) const;

    // Edit cycles. A model edit made outside one opens and closes its own.
    void beginEditing();
    void endEditing();
    bool isEditing() const { return editing; }

    // The host's periodic call that lets the plug-in tell it what changed.
    void notifyModelUpdates();

    Source createSource(const SourceOptions& options);
    // New name, persistent ID or audio (a new format tells the plug-in so).
    void updateSource(Source source, const SourceOptions& options);
    void enableSampleAccess(Source source, bool enable);
    // Tells the plug-in the source's audio changed in the given scopes.
    void notifyContentChanged(Source source, ARA::ContentUpdateScopes scopes);
    void destroySource(Source source);

    Modification createModification(Source source, const ModificationOptions& options = {});
    Modification cloneModification(Modification original, const ModificationOptions& options = {});
    void updateModification(Modification modification, const ModificationOptions& options);
    void destroyModification(Modification modification);

    // A further track (region sequence) on the document's timeline.
    Track createTrack(const juce::String& name);

    Region createRegion(Modification modification, const RegionOptions& options);
    void updateRegion(Region region, const RegionOptions& options);
    void destroyRegion(Region region);

    // Saving and loading (loading inside an edit cycle); see StoreOptions and RestoreOptions.
    bool store(juce::MemoryBlock& archive, const StoreOptions& options);
    bool store(juce::MemoryBlock& archive) { return store(archive, StoreOptions{}); }

    bool restore(const juce::MemoryBlock& archive, const RestoreOptions& options);
    bool restore(const juce::MemoryBlock& archive) { return restore(archive, RestoreOptions{}); }

    // Binds a plug-in instance with the roles given. The instance lives as long as the
    // document; the plug-in instance must be destroyed first, after Instance::release().
    Instance* bind(const Binding& binding, Roles roles);

    // Where the plug-in's playback position requests go (seconds); null: only recorded.
    void followPositionRequests(Transport* transport) { transportToMove = transport; }
    std::vector<double> getPositionRequests() const;

    // What the plug-in reported of its analysis: the last progress per source (0 to 1, or -1
    // before any).
    float getAnalysisProgress(Source source) const;

private:
    struct SourceState;
    struct SourceRecord;
    struct ModificationRecord;
    struct RegionRecord;
    struct ArchiveIn;
    struct ArchiveOut;
    class AutoEdit;
    friend class Instance;

    SourceRecord* lookUp(Source source) const;
    ModificationRecord* lookUp(Modification modification) const;
    RegionRecord* lookUp(Region region) const;
    bool checkDocument(int documentSerial) const;
    ARA::ARARegionSequenceRef sequenceOf(Track track) const;
    // Records a new modification of the source with this id; the plug-in's side is made by
    // makePlugIn (a new modification or a clone) from the host's reference and properties.
    using MakeModification = std::function<ARA::ARAAudioModificationRef(
        ARA::ARAAudioModificationHostRef, const ARA::ARAAudioModificationProperties*)>;
    Modification addModification(int sourceId, const ModificationOptions& options,
                                 const MakeModification& makePlugIn);

    // Audio access.
    ARA::ARAAudioReaderHostRef createAudioReaderForSource(ARA::ARAAudioSourceHostRef source,
                                                          bool use64BitSamples) noexcept override;
    bool readAudioSamples(ARA::ARAAudioReaderHostRef reader, ARA::ARASamplePosition position,
                          ARA::ARASampleCount samplesPerChannel,
                          void* const buffers[]) noexcept override;
    void destroyAudioReader(ARA::ARAAudioReaderHostRef reader) noexcept override;

    // Archiving.
    ARA::ARASize getArchiveSize(ARA::ARAArchiveReaderHostRef archive) noexcept override;
    bool readBytesFromArchive(ARA::ARAArchiveReaderHostRef archive, ARA::ARASize position,
                              ARA::ARASize length, ARA::ARAByte buffer[]) noexcept override;
    bool writeBytesToArchive(ARA::ARAArchiveWriterHostRef archive, ARA::ARASize position,
                             ARA::ARASize length, const ARA::ARAByte buffer[]) noexcept override;
    void notifyDocumentArchivingProgress(float) noexcept override {}
    void notifyDocumentUnarchivingProgress(float) noexcept override {}
    ARA::ARAPersistentID
    getDocumentArchiveID(ARA::ARAArchiveReaderHostRef archive) noexcept override;

    // Content access: this host knows no musical context, tempo or notes of its own.
    bool isMusicalContextContentAvailable(ARA::ARAMusicalContextHostRef,
                                          ARA::ARAContentType) noexcept override;
    ARA::ARAContentGrade getMusicalContextContentGrade(ARA::ARAMusicalContextHostRef,
                                                       ARA::ARAContentType) noexcept override;
    ARA::ARAContentReaderHostRef
    createMusicalContextContentReader(ARA::ARAMusicalContextHostRef, ARA::ARAContentType,
                                      const ARA::ARAContentTimeRange*) noexcept override;
    bool isAudioSourceContentAvailable(ARA::ARAAudioSourceHostRef,
                                       ARA::ARAContentType) noexcept override;
    ARA::ARAContentGrade getAudioSourceContentGrade(ARA::ARAAudioSourceHostRef,
                                                    ARA::ARAContentType) noexcept override;
    ARA::ARAContentReaderHostRef
    createAudioSourceContentReader(ARA::ARAAudioSourceHostRef, ARA::ARAContentType,
                                   const ARA::ARAContentTimeRange*) noexcept override;
    ARA::ARAInt32 getContentReaderEventCount(ARA::ARAContentReaderHostRef) noexcept override;
    const void* getContentReaderDataForEvent(ARA::ARAContentReaderHostRef,
                                             ARA::ARAInt32) noexcept override;
    void destroyContentReader(ARA::ARAContentReaderHostRef) noexcept override;

    // Model updates.
    void notifyAudioSourceAnalysisProgress(ARA::ARAAudioSourceHostRef source,
                                           ARA::ARAAnalysisProgressState state,
                                           float value) noexcept override;
    void notifyAudioSourceContentChanged(ARA::ARAAudioSourceHostRef,
                                         const ARA::ARAContentTimeRange*,
                                         ARA::ContentUpdateScopes) noexcept override
    {
    }
    void notifyAudioModificationContentChanged(ARA::ARAAudioModificationHostRef,
                                               const ARA::ARAContentTimeRange*,
                                               ARA::ContentUpdateScopes) noexcept override
    {
    }
    void notifyPlaybackRegionContentChanged(ARA::ARAPlaybackRegionHostRef,
                                            const ARA::ARAContentTimeRange*,
                                            ARA::ContentUpdateScopes) noexcept override
    {
    }

    // Playback control.
    void requestStartPlayback() noexcept override;
    void requestStopPlayback() noexcept override;
    void requestSetPlaybackPosition(ARA::ARATimePosition timePosition) noexcept override;
    void requestSetCycleRange(ARA::ARATimePosition, ARA::ARATimeDuration) noexcept override {}
    void requestEnableCycle(bool) noexcept override {}

    const int serial;
    const DocumentOptions options;
    const ARA::ARAFactory* const factory;
    ARA::Host::DocumentControllerHostInstance hostInstance;
    std::unique_ptr<ARA::Host::DocumentController> controller;
    ARA::ARAMusicalContextRef musicalContext = nullptr;
    ARA::ARARegionSequenceRef regionSequence = nullptr;
    std::map<int, ARA::ARARegionSequenceRef> tracks; // beyond the first
    bool editing = false;
    std::map<int, std::unique_ptr<SourceRecord>> sources;
    std::map<int, std::unique_ptr<ModificationRecord>> modifications;
    std::map<int, std::unique_ptr<RegionRecord>> regions;
    std::vector<std::unique_ptr<Instance>> instances;
    Transport* transportToMove = nullptr;
    mutable std::mutex requestsLock; // guards positionRequests
    std::vector<double> positionRequests;
};

} // namespace arahost
