#pragma once

#include "platform/ara/AraGlue.h"
#include "platform/ara/host/HostObjects.h"
#include "platform/ara/host/Instance.h"

#include <map>
#include <mutex>
#include <vector>

namespace arahost
{

class Transport;

// One ARA document as a host keeps it, with the plug-in's document controller made through the
// plug-in's factory. Every call is the message thread's, except that the plug-in's sample reads
// come from any thread. Plug-in instances bound here must be destroyed before the document.
class Document : private ARA::ARADocumentControllerHostInstance
{
public:
    explicit Document(const ARA::ARAFactory* factory, DocumentOptions options = {});
    ~Document() override;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    ARA::PlugIn::DocumentController* getDocumentController() const { return controller; }
    template <typename Specialisation = juce::ARADocumentControllerSpecialisation>
    Specialisation* getSpecialisation() const
    {
        return juce::ARADocumentControllerSpecialisation::getSpecialisedDocumentController<
            Specialisation>(controller);
    }

    // Edit cycles. A model edit made outside one opens and closes its own.
    void beginEditing();
    void endEditing();
    bool isEditing() const { return editing; }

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

    Region createRegion(Modification modification, const RegionOptions& options);
    void updateRegion(Region region, const RegionOptions& options);
    void destroyRegion(Region region);

    // The plug-in's objects behind the host's handles; null when gone or foreign.
    template <typename T = juce::ARAAudioSource> T* plugInSource(Source source) const
    {
        return static_cast<T*>(findSource(source));
    }
    template <typename T = juce::ARAAudioModification>
    T* plugInModification(Modification modification) const
    {
        return static_cast<T*>(findModification(modification));
    }
    template <typename T = juce::ARAPlaybackRegion> T* plugInRegion(Region region) const
    {
        return static_cast<T*>(findRegion(region));
    }

    // Saving and loading (loading inside an edit cycle); see StoreOptions and RestoreOptions.
    bool store(juce::MemoryBlock& archive, const StoreOptions& options);
    bool store(juce::MemoryBlock& archive) { return store(archive, StoreOptions{}); }

    bool restore(const juce::MemoryBlock& archive, const RestoreOptions& options);
    bool restore(const juce::MemoryBlock& archive) { return restore(archive, RestoreOptions{}); }

    // Binds a processor that carries the framework's ARA extension, with the roles given.
    // The instance lives as long as the document; the processor must not outlive it.
    Instance* bind(juce::AudioProcessor& processor, Roles roles);

    // Where the plug-in's playback position requests go (seconds); null: only recorded.
    void followPositionRequests(Transport* transport) { transportToMove = transport; }
    std::vector<double> getPositionRequests() const;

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
    ARA::PlugIn::AudioSource* findSource(Source source) const;
    ARA::PlugIn::AudioModification* findModification(Modification modification) const;
    ARA::PlugIn::PlaybackRegion* findRegion(Region region) const;
    void unassignEverywhere(ARA::PlugIn::PlaybackRegion* region);

    ARA::ARAAudioReaderHostRef
    createAudioReaderForSource(ARA::ARAAudioSourceHostRef source,
                               bool use64BitSamples) const noexcept override;
    bool readAudioSamples(ARA::ARAAudioReaderHostRef reader, ARA::ARASamplePosition position,
                          ARA::ARASampleCount samplesPerChannel,
                          void* const buffers[]) const noexcept override;
    void destroyAudioReader(ARA::ARAAudioReaderHostRef reader) const noexcept override;
    ARA::ARASize getArchiveSize(ARA::ARAArchiveReaderHostRef archive) const noexcept override;
    bool readBytesFromArchive(ARA::ARAArchiveReaderHostRef archive, ARA::ARASize position,
                              ARA::ARASize length, ARA::ARAByte buffer[]) const noexcept override;
    bool writeBytesToArchive(ARA::ARAArchiveWriterHostRef archive, ARA::ARASize position,
                             ARA::ARASize length,
                             const ARA::ARAByte buffer[]) const noexcept override;
    bool providesPlaybackController() const noexcept override;
    void requestStartPlayback() const noexcept override;
    void requestStopPlayback() const noexcept override;
    void requestSetPlaybackPosition(ARA::ARATimePosition timePosition) const noexcept override;

    const int serial;
    const DocumentOptions options;
    ARA::PlugIn::DocumentController* controller = nullptr;
    bool editing = false;
    std::map<int, std::unique_ptr<SourceRecord>> sources;
    std::map<int, std::unique_ptr<ModificationRecord>> modifications;
    std::map<int, std::unique_ptr<RegionRecord>> regions;
    std::vector<std::unique_ptr<Instance>> instances;
    Transport* transportToMove = nullptr;
    mutable std::mutex requestsLock; // guards positionRequests
    mutable std::vector<double> positionRequests;
};

} // namespace arahost
