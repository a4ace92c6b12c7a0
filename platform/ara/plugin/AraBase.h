#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The ARA types that the plug-in side names, for builds without the ARA SDK. Only what the
// product and our host layer use; plain values, no behaviour beyond the content update scopes.
namespace ARA
{

using ARAInt32 = std::int32_t;
using ARASize = std::size_t;
using ARAByte = std::uint8_t;
using ARASampleRate = double;        // Hz
using ARASampleCount = std::int64_t; // samples per channel
using ARASamplePosition = std::int64_t;
using ARAChannelCount = std::int32_t;
using ARATimePosition = double; // seconds
using ARATimeDuration = double; // seconds
using ARAUtf8String = const char*;
using ARAPersistentID = const char*;
using ARAContentType = std::int32_t;

using ARAAPIGeneration = std::int32_t;
enum : ARAAPIGeneration
{
    kARAAPIGeneration_1_0_Draft = 1,
    kARAAPIGeneration_1_0_Final = 2,
    kARAAPIGeneration_2_0_Draft = 3,
    kARAAPIGeneration_2_0_Final = 4,
    kARAAPIGeneration_2_X_Draft = 5
};

using ARAPlaybackTransformationFlags = std::int32_t;
enum : ARAPlaybackTransformationFlags
{
    kARAPlaybackTransformationNoChanges = 0
};

using ARAPlugInInstanceRoleFlags = std::uint32_t;
enum : ARAPlugInInstanceRoleFlags
{
    kARAPlaybackRendererRole = 1u << 0,
    kARAEditorRendererRole = 1u << 1,
    kARAEditorViewRole = 1u << 2
};

// Opaque tokens by which the host knows its own objects; the plug-in only hands them back.
struct ARAAudioSourceHostRefMarkupType;
struct ARAAudioModificationHostRefMarkupType;
struct ARAPlaybackRegionHostRefMarkupType;
struct ARAAudioReaderHostRefMarkupType;
struct ARAArchiveReaderHostRefMarkupType;
struct ARAArchiveWriterHostRefMarkupType;
using ARAAudioSourceHostRef = ARAAudioSourceHostRefMarkupType*;
using ARAAudioModificationHostRef = ARAAudioModificationHostRefMarkupType*;
using ARAPlaybackRegionHostRef = ARAPlaybackRegionHostRefMarkupType*;
using ARAAudioReaderHostRef = ARAAudioReaderHostRefMarkupType*;
using ARAArchiveReaderHostRef = ARAArchiveReaderHostRefMarkupType*;
using ARAArchiveWriterHostRef = ARAArchiveWriterHostRefMarkupType*;

using ARAContentUpdateFlags = std::uint32_t;
enum : ARAContentUpdateFlags
{
    kARAContentUpdateEverythingChanged = 0,
    kARAContentUpdateSignalScopeRemainsUnchanged = 1u << 0,
    kARAContentUpdateNoteScopeRemainsUnchanged = 1u << 1,
    kARAContentUpdateTimingScopeRemainsUnchanged = 1u << 2,
    kARAContentUpdateTuningScopeRemainsUnchanged = 1u << 3,
    kARAContentUpdateHarmonicScopeRemainsUnchanged = 1u << 4
};

// What a content change touches. Each flag says that one aspect stayed the same, so a change
// is described by removing flags from "nothing is affected".
class ContentUpdateScopes
{
public:
    constexpr ContentUpdateScopes() noexcept = default;
    constexpr ContentUpdateScopes(ARAContentUpdateFlags f) noexcept : flags(f) {}
    constexpr operator ARAContentUpdateFlags() const noexcept { return flags; }

    static constexpr ContentUpdateScopes nothingIsAffected() noexcept { return {}; }
    static constexpr ContentUpdateScopes everythingIsAffected() noexcept
    {
        return kARAContentUpdateEverythingChanged;
    }
    static constexpr ContentUpdateScopes samplesAreAffected() noexcept
    {
        return allUnchanged & ~ARAContentUpdateFlags{kARAContentUpdateSignalScopeRemainsUnchanged};
    }
    static constexpr ContentUpdateScopes notesAreAffected() noexcept
    {
        return allUnchanged & ~ARAContentUpdateFlags{kARAContentUpdateNoteScopeRemainsUnchanged};
    }

    constexpr ContentUpdateScopes operator+(ContentUpdateScopes other) const noexcept
    {
        return flags & other.flags;
    }

    constexpr bool affectSamples() const noexcept
    {
        return (flags & kARAContentUpdateSignalScopeRemainsUnchanged) == 0;
    }
    constexpr bool affectNotes() const noexcept
    {
        return (flags & kARAContentUpdateNoteScopeRemainsUnchanged) == 0;
    }
    constexpr bool affectEverything() const noexcept { return (flags & allUnchanged) == 0; }

private:
    static constexpr ARAContentUpdateFlags allUnchanged =
        kARAContentUpdateSignalScopeRemainsUnchanged | kARAContentUpdateNoteScopeRemainsUnchanged |
        kARAContentUpdateTimingScopeRemainsUnchanged |
        kARAContentUpdateTuningScopeRemainsUnchanged |
        kARAContentUpdateHarmonicScopeRemainsUnchanged;
    ARAContentUpdateFlags flags = allUnchanged;
};

// Properties as the host sends them. Strings belong to the host and live only for the call.
struct ARADocumentProperties
{
    ARAUtf8String name = nullptr;
};

struct ARAAudioSourceProperties
{
    ARAUtf8String name = nullptr;
    ARAPersistentID persistentID = "";
    ARASampleCount sampleCount = 0;
    ARASampleRate sampleRate = 44100.0;
    ARAChannelCount channelCount = 1;
    bool merits64BitSamples = false;
};

struct ARAAudioModificationProperties
{
    ARAUtf8String name = nullptr;
    ARAPersistentID persistentID = "";
};

struct ARAPlaybackRegionProperties
{
    ARATimePosition startInModificationTime = 0.0;
    ARATimeDuration durationInModificationTime = 0.0;
    ARATimePosition startInPlaybackTime = 0.0;
    ARATimeDuration durationInPlaybackTime = 0.0;
    ARAUtf8String name = nullptr;
};

namespace PlugIn
{
class AudioSource;
class AudioModification;
class DocumentController;
class PlugInEntry;
} // namespace PlugIn

// Which objects the host wants stored: everything when the host passes no filter.
struct ARAStoreObjectsFilter
{
    bool documentData = true;
    std::vector<const PlugIn::AudioSource*> audioSources;
    std::vector<const PlugIn::AudioModification*> audioModifications;
};

// Which archived objects the host wants restored, and into which current objects: the archived
// ID at index i goes to the object whose persistent ID is the current ID at index i.
struct ARARestoreObjectsFilter
{
    bool documentData = true;
    std::vector<ARAPersistentID> audioSourceArchiveIDs;
    std::vector<ARAPersistentID> audioSourceCurrentIDs;
    std::vector<ARAPersistentID> audioModificationArchiveIDs;
    std::vector<ARAPersistentID> audioModificationCurrentIDs;
};

// The host's side of one document controller: what the plug-in may ask of the host. The host
// implements it; audio reads come from any thread, everything else from the message thread.
struct ARADocumentControllerHostInstance
{
    virtual ~ARADocumentControllerHostInstance() = default;

    virtual ARAAudioReaderHostRef
    createAudioReaderForSource(ARAAudioSourceHostRef source,
                               bool use64BitSamples) const noexcept = 0;
    // Fills one buffer per channel of the source (a null buffer skips that channel). Returns
    // false when the host cannot deliver the samples.
    virtual bool readAudioSamples(ARAAudioReaderHostRef reader, ARASamplePosition position,
                                  ARASampleCount samplesPerChannel,
                                  void* const buffers[]) const noexcept = 0;
    virtual void destroyAudioReader(ARAAudioReaderHostRef reader) const noexcept = 0;

    virtual ARASize getArchiveSize(ARAArchiveReaderHostRef archive) const noexcept = 0;
    virtual bool readBytesFromArchive(ARAArchiveReaderHostRef archive, ARASize position,
                                      ARASize length, ARAByte buffer[]) const noexcept = 0;
    virtual bool writeBytesToArchive(ARAArchiveWriterHostRef archive, ARASize position,
                                     ARASize length, const ARAByte buffer[]) const noexcept = 0;

    // The playback controller is optional: without it the requests below are never made.
    virtual bool providesPlaybackController() const noexcept = 0;
    virtual void requestStartPlayback() const noexcept = 0;
    virtual void requestStopPlayback() const noexcept = 0;
    virtual void requestSetPlaybackPosition(ARATimePosition timePosition) const noexcept = 0;
};

// The plug-in's ARA entry, as the host sees it.
struct ARAFactory
{
    ARAAPIGeneration lowestSupportedApiGeneration = kARAAPIGeneration_2_0_Draft;
    ARAAPIGeneration highestSupportedApiGeneration = kARAAPIGeneration_2_X_Draft;
    ARAPersistentID factoryID = nullptr;
    ARAUtf8String plugInName = nullptr;
    ARAUtf8String manufacturerName = nullptr;
    ARAUtf8String informationURL = nullptr;
    ARAUtf8String version = nullptr;
    ARAPersistentID documentArchiveID = nullptr;
    ARASize compatibleDocumentArchiveIDsCount = 0;
    const ARAPersistentID* compatibleDocumentArchiveIDs = nullptr;
    ARASize analyzeableContentTypesCount = 0;
    const ARAContentType* analyzeableContentTypes = nullptr;
    ARAPlaybackTransformationFlags supportedPlaybackTransformationFlags = 0;
    bool supportsStoringAudioFileChunks = false;

    // Creates a document controller with its document; the host destroys it through
    // DocumentController::destroyDocumentController().
    PlugIn::DocumentController* (*createDocumentControllerWithDocument)(
        const ARADocumentControllerHostInstance* hostInstance,
        const ARADocumentProperties* properties) = nullptr;
};

} // namespace ARA
