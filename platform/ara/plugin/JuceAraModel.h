/*
 * Gives the ARA document, audio source, audio modification and playback region typed links to
 * their neighbours and a listener list each. Downwards, a document leads to its sources, a source
 * to its modifications and a modification to its regions; other getters lead back up. A change is
 * announced by passing a callable to notifyListeners, which runs it on the object's registered
 * listeners. The getters default to the classes declared here, and a caller may name a derived
 * class instead, provided the objects were really created as that class.
 */
#pragma once

#include "platform/ara/plugin/AraPlugInRoles.h"

#include <juce_core/juce_core.h>

// The framework's ARA model classes: the plug-in's graph objects with listener lists. Listener
// callbacks come on the message thread, from the document controller, after the controller's
// own specialisation has seen them.
namespace juce
{

// Needed early because the listener interfaces come before the classes they mention, and the
// getters name later classes as default template arguments.
class ARADocument;
class ARAAudioSource;
class ARAAudioModification;
class ARAPlaybackRegion;

using ARAViewSelection = ARA::PlugIn::ViewSelection;
using ARAContentUpdateScopes = ARA::ContentUpdateScopes;
using ARARestoreObjectsFilter = ARA::PlugIn::RestoreObjectsFilter;
using ARAStoreObjectsFilter = ARA::PlugIn::StoreObjectsFilter;

// ARA names are UTF-8.
inline String convertARAString(ARA::ARAUtf8String text)
{
    // The CharPointer_UTF8 wrapper matters: JUCE's String constructor for a plain char pointer
    // expects ASCII and would mangle accented names.
    return String(CharPointer_UTF8(text));
}

// Only a null pointer selects the fallback. Null with the fallback "Untitled" gives "Untitled",
// while text that is present but empty stays empty.
inline String convertOptionalARAString(ARA::ARAUtf8String text, const String& fallback = String())
{
    return text != nullptr ? convertARAString(text) : fallback;
}

// Holds plain pointers and doesn't own the listeners, so each must remove itself before it is
// destroyed. Adding the same listener twice registers it once.
template <class ListenerType> class ARAListenableModelClass
{
public:
    ARAListenableModelClass() = default;
    virtual ~ARAListenableModelClass() = default;

    void addListener(ListenerType* l) { listeners.add(l); }
    void removeListener(ListenerType* l) { listeners.remove(l); }

    template <typename Callback> void notifyListeners(Callback&& callback)
    {
        // Passed on as an lvalue rather than forwarded, because the same callable is run once per
        // listener and must not be moved from.
        listeners.call(callback);
    }

private:
    ListenerList<ListenerType> listeners;
};

// Callbacks named "will" come before the change and those named "did" after it, so an observer can
// let go of old state first and then read the new.
class ARADocumentListener
{
public:
    virtual ~ARADocumentListener() = default;
    virtual void willBeginEditing(ARADocument*) {}
    virtual void didEndEditing(ARADocument*) {}
    virtual void didAddAudioSourceToDocument(ARADocument*, ARAAudioSource*) {}
    virtual void willRemoveAudioSourceFromDocument(ARADocument*, ARAAudioSource*) {}
    // An observer that kept the document pointer has to drop it here, as the object is about to
    // go.
    virtual void willDestroyDocument(ARADocument*) {}
};

class ARADocument : public ARA::PlugIn::Document,
                    public ARAListenableModelClass<ARADocumentListener>
{
public:
    using Listener = ARADocumentListener;
    using ARA::PlugIn::Document::Document;

    template <typename AudioSource_t = ARAAudioSource>
    const std::vector<AudioSource_t*>& getAudioSources() const noexcept
    {
        // The qualified name is essential: this getter hides the library's one of the same name,
        // and an unqualified call would recurse into itself.
        return ARA::PlugIn::Document::getAudioSources<AudioSource_t>();
    }
};

class ARAAudioSourceListener
{
public:
    virtual ~ARAAudioSourceListener() = default;
    // Receives the incoming properties while the source still has its old values, so the two can
    // be compared. didUpdateAudioSourceProperties gets no properties; by then they are read from
    // the source. The library's pointer type is spelt out because the PropertiesPtr alias belongs
    // to a class declared further down.
    virtual void
    willUpdateAudioSourceProperties(ARAAudioSource*,
                                    ARA::PlugIn::PropertiesPtr<ARA::ARAAudioSourceProperties>)
    {
    }
    virtual void didUpdateAudioSourceProperties(ARAAudioSource*) {}
    virtual void doUpdateAudioSourceContent(ARAAudioSource*, ARAContentUpdateScopes) {}
    // The flag is the new access state. With false, anything reading the samples must have stopped
    // before this returns; with true, reading has to wait for didEnableAudioSourceSamplesAccess.
    virtual void willEnableAudioSourceSamplesAccess(ARAAudioSource*, bool) {}
    virtual void didEnableAudioSourceSamplesAccess(ARAAudioSource*, bool) {}
    virtual void didAddAudioModificationToAudioSource(ARAAudioSource*, ARAAudioModification*) {}
    virtual void willRemoveAudioModificationFromAudioSource(ARAAudioSource*, ARAAudioModification*)
    {
    }
    virtual void willDestroyAudioSource(ARAAudioSource*) {}
};

class ARAAudioSource : public ARA::PlugIn::AudioSource,
                       public ARAListenableModelClass<ARAAudioSourceListener>
{
public:
    using PropertiesPtr = ARA::PlugIn::PropertiesPtr<ARA::ARAAudioSourceProperties>;
    using Listener = ARAAudioSourceListener;
    using ARA::PlugIn::AudioSource::AudioSource;

    template <typename Document_t = ARADocument> Document_t* getDocument() const noexcept
    {
        // Casts to the requested type without a check, as do the other typed getters, so a wrong
        // type goes unnoticed here.
        return ARA::PlugIn::AudioSource::getDocument<Document_t>();
    }
    template <typename AudioModification_t = ARAAudioModification>
    const std::vector<AudioModification_t*>& getAudioModifications() const noexcept
    {
        return ARA::PlugIn::AudioSource::getAudioModifications<AudioModification_t>();
    }
};

class ARAAudioModificationListener
{
public:
    virtual ~ARAAudioModificationListener() = default;
    // Follows the same pattern as the audio source: new values arrive here, and the matching "did"
    // call leaves them to be read from the modification.
    virtual void willUpdateAudioModificationProperties(
        ARAAudioModification*, ARA::PlugIn::PropertiesPtr<ARA::ARAAudioModificationProperties>)
    {
    }
    virtual void didUpdateAudioModificationProperties(ARAAudioModification*) {}
    virtual void didAddPlaybackRegionToAudioModification(ARAAudioModification*, ARAPlaybackRegion*)
    {
    }
    virtual void willRemovePlaybackRegionFromAudioModification(ARAAudioModification*,
                                                               ARAPlaybackRegion*)
    {
    }
    // Last chance to drop pointers to the modification.
    virtual void willDestroyAudioModification(ARAAudioModification*) {}
};

// Sits between source and regions: one source can have several modifications, and each
// modification can be played by several regions.
class ARAAudioModification : public ARA::PlugIn::AudioModification,
                             public ARAListenableModelClass<ARAAudioModificationListener>
{
public:
    using PropertiesPtr = ARA::PlugIn::PropertiesPtr<ARA::ARAAudioModificationProperties>;
    using Listener = ARAAudioModificationListener;
    using ARA::PlugIn::AudioModification::AudioModification;

    template <typename AudioSource_t = ARAAudioSource>
    AudioSource_t* getAudioSource() const noexcept
    {
        return ARA::PlugIn::AudioModification::getAudioSource<AudioSource_t>();
    }
    template <typename PlaybackRegion_t = ARAPlaybackRegion>
    const std::vector<PlaybackRegion_t*>& getPlaybackRegions() const noexcept
    {
        return ARA::PlugIn::AudioModification::getPlaybackRegions<PlaybackRegion_t>();
    }
};

class ARAPlaybackRegionListener
{
public:
    virtual ~ARAPlaybackRegionListener() = default;
    virtual void
    willUpdatePlaybackRegionProperties(ARAPlaybackRegion*,
                                       ARA::PlugIn::PropertiesPtr<ARA::ARAPlaybackRegionProperties>)
    {
    }
    virtual void didUpdatePlaybackRegionProperties(ARAPlaybackRegion*) {}
    // A renderer or view that caches regions must forget this one here.
    virtual void willDestroyPlaybackRegion(ARAPlaybackRegion*) {}
};

class ARAPlaybackRegion : public ARA::PlugIn::PlaybackRegion,
                          public ARAListenableModelClass<ARAPlaybackRegionListener>
{
public:
    using PropertiesPtr = ARA::PlugIn::PropertiesPtr<ARA::ARAPlaybackRegionProperties>;
    using Listener = ARAPlaybackRegionListener;
    using ARA::PlugIn::PlaybackRegion::PlaybackRegion;

    template <typename AudioModification_t = ARAAudioModification>
    AudioModification_t* getAudioModification() const noexcept
    {
        return ARA::PlugIn::PlaybackRegion::getAudioModification<AudioModification_t>();
    }

    // An enum rather than a bool, so that a call shows which span it asks for. For a region from 4
    // to 6 seconds with no head and a tail of 1, "no" gives 4 to 6 and "yes" gives 4 to 7.
    enum class IncludeHeadAndTail
    {
        no,
        yes
    };
    // Seconds in playback time.
    Range<double>
    getTimeRange(IncludeHeadAndTail includeHeadAndTail = IncludeHeadAndTail::no) const;
    // Seconds the document controller reports as needed before and after the region.
    double getHeadTime() const;
    double getTailTime() const;
};

} // namespace juce
