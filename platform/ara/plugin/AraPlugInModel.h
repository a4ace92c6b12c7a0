#pragma once

#include "platform/ara/plugin/AraBase.h"

#include <string>
#include <type_traits>
#include <vector>

// The ARA model graph on the plug-in side, under the SDK's names: document → audio sources →
// audio modifications → playback regions. Only the document controller changes it, on the
// message thread, while the host edits; everyone else reads it there.
namespace ARA
{
namespace PlugIn
{

class Document;
class AudioSource;
class AudioModification;
class PlaybackRegion;
class DocumentController;

// Views a list of base pointers as a list of derived pointers, as the SDK's typed getters do.
// The model classes derive from these bases first, so both pointers have the same address.
template <typename To, typename From>
const std::vector<To*>& vectorAs(const std::vector<From*>& list) noexcept
{
    static_assert(std::is_base_of_v<std::remove_const_t<From>, std::remove_const_t<To>>);
    return reinterpret_cast<const std::vector<To*>&>(list);
}

// The properties the host is about to set, handed to "will update" hooks.
template <typename Properties> class PropertiesPtr
{
public:
    PropertiesPtr(const Properties* p) noexcept : properties(p) {}
    const Properties* operator->() const noexcept { return properties; }
    operator const Properties*() const noexcept { return properties; }

private:
    const Properties* properties;
};

class Document
{
public:
    explicit Document(DocumentController* controller) noexcept : documentController(controller) {}
    virtual ~Document() noexcept = default;

    const char* getName() const noexcept { return hasName ? name.c_str() : nullptr; }

    template <typename DocumentController_t = DocumentController>
    DocumentController_t* getDocumentController() const noexcept
    {
        return static_cast<DocumentController_t*>(documentController);
    }
    template <typename AudioSource_t = AudioSource>
    const std::vector<AudioSource_t*>& getAudioSources() const noexcept
    {
        return vectorAs<AudioSource_t>(audioSources);
    }

private:
    friend class DocumentController;
    DocumentController* const documentController;
    std::string name;
    bool hasName = false;
    std::vector<AudioSource*> audioSources;
};

class AudioSource
{
public:
    AudioSource(Document* document, ARAAudioSourceHostRef hostRef) noexcept;
    virtual ~AudioSource() noexcept = default;

    // UTF-8, or null when the host gave no name.
    const char* getName() const noexcept { return hasName ? name.c_str() : nullptr; }
    const std::string& getPersistentID() const noexcept { return persistentID; }
    ARASampleRate getSampleRate() const noexcept { return sampleRate; }
    ARASampleCount getSampleCount() const noexcept { return sampleCount; }
    ARAChannelCount getChannelCount() const noexcept { return channelCount; }
    ARATimeDuration getDuration() const noexcept;
    bool merits64BitSamples() const noexcept { return wants64BitSamples; }
    bool isSampleAccessEnabled() const noexcept { return sampleAccessEnabled; }

    ARAAudioSourceHostRef getHostRef() const noexcept { return hostRef; }
    template <typename DocumentController_t = DocumentController>
    DocumentController_t* getDocumentController() const noexcept
    {
        return document->getDocumentController<DocumentController_t>();
    }
    template <typename Document_t = Document> Document_t* getDocument() const noexcept
    {
        return static_cast<Document_t*>(document);
    }
    template <typename AudioModification_t = AudioModification>
    const std::vector<AudioModification_t*>& getAudioModifications() const noexcept
    {
        return vectorAs<AudioModification_t>(modifications);
    }

private:
    friend class DocumentController;
    Document* const document;
    const ARAAudioSourceHostRef hostRef;
    std::string name;
    bool hasName = false;
    std::string persistentID;
    ARASampleRate sampleRate = 44100.0;
    ARASampleCount sampleCount = 0;
    ARAChannelCount channelCount = 0;
    bool wants64BitSamples = false;
    bool sampleAccessEnabled = false;
    std::vector<AudioModification*> modifications;
};

class AudioModification
{
public:
    // The clone is the modification the host duplicated to make this one, or null; it belongs
    // to the same audio source and is only valid during construction.
    AudioModification(AudioSource* audioSource, ARAAudioModificationHostRef hostRef,
                      const AudioModification* optionalModificationToClone) noexcept;
    virtual ~AudioModification() noexcept = default;

    const char* getName() const noexcept { return hasName ? name.c_str() : nullptr; }
    const std::string& getPersistentID() const noexcept { return persistentID; }

    ARAAudioModificationHostRef getHostRef() const noexcept { return hostRef; }
    template <typename DocumentController_t = DocumentController>
    DocumentController_t* getDocumentController() const noexcept
    {
        return audioSource->getDocumentController<DocumentController_t>();
    }
    template <typename AudioSource_t = AudioSource> AudioSource_t* getAudioSource() const noexcept
    {
        return static_cast<AudioSource_t*>(audioSource);
    }
    template <typename PlaybackRegion_t = PlaybackRegion>
    const std::vector<PlaybackRegion_t*>& getPlaybackRegions() const noexcept
    {
        return vectorAs<PlaybackRegion_t>(playbackRegions);
    }

private:
    friend class DocumentController;
    AudioSource* const audioSource;
    const ARAAudioModificationHostRef hostRef;
    std::string name;
    bool hasName = false;
    std::string persistentID;
    std::vector<PlaybackRegion*> playbackRegions;
};

class PlaybackRegion
{
public:
    PlaybackRegion(AudioModification* audioModification, ARAPlaybackRegionHostRef hostRef) noexcept;
    virtual ~PlaybackRegion() noexcept = default;

    // Seconds. Modification time is the audio source's own time line, playback time the host's.
    ARATimePosition getStartInAudioModificationTime() const noexcept { return startInModification; }
    ARATimeDuration getDurationInAudioModificationTime() const noexcept
    {
        return durationInModification;
    }
    ARATimePosition getEndInAudioModificationTime() const noexcept
    {
        return startInModification + durationInModification;
    }
    ARATimePosition getStartInPlaybackTime() const noexcept { return startInPlayback; }
    ARATimeDuration getDurationInPlaybackTime() const noexcept { return durationInPlayback; }
    ARATimePosition getEndInPlaybackTime() const noexcept
    {
        return startInPlayback + durationInPlayback;
    }

    const char* getName() const noexcept { return hasName ? name.c_str() : nullptr; }
    // The region's name, else its modification's, else its source's; may be null.
    const char* getEffectiveName() const noexcept;

    ARAPlaybackRegionHostRef getHostRef() const noexcept { return hostRef; }
    template <typename DocumentController_t = DocumentController>
    DocumentController_t* getDocumentController() const noexcept
    {
        return audioModification->getDocumentController<DocumentController_t>();
    }
    template <typename AudioModification_t = AudioModification>
    AudioModification_t* getAudioModification() const noexcept
    {
        return static_cast<AudioModification_t*>(audioModification);
    }

private:
    friend class DocumentController;
    AudioModification* const audioModification;
    const ARAPlaybackRegionHostRef hostRef;
    ARATimePosition startInModification = 0.0;
    ARATimeDuration durationInModification = 0.0;
    ARATimePosition startInPlayback = 0.0;
    ARATimeDuration durationInPlayback = 0.0;
    std::string name;
    bool hasName = false;
};

} // namespace PlugIn
} // namespace ARA
