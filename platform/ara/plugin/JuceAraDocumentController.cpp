/*
 * Connects the ARA document controller to a JUCE-style specialisation that plug-ins derive from.
 * The host's calls arrive at the inner controller, which asks the specialisation to create objects
 * and to load or store archives, and passes graph changes first to it and then to the listeners of
 * one object. The specialisation owns the controller, and the controller points back to it. The
 * default factories create the plain ARA classes, and two stream classes let archive code use JUCE
 * streams on top of the host's reader and writer.
 */
#include "platform/ara/plugin/JuceAraDocumentController.h"

namespace juce
{

// Carries out the host's calls on the graph and turns each hook into the specialisation's
// callback followed by the affected object's listeners.
class ARADocumentControllerSpecialisation::ARADocumentControllerImpl
    : public ARA::PlugIn::DocumentController
{
public:
    // The owner is still under construction when it creates this object, so its pointer may only
    // be stored here, not used.
    ARADocumentControllerImpl(const ARA::PlugIn::PlugInEntry* plugInEntry,
                              const ARA::ARADocumentControllerHostInstance* instance,
                              ARADocumentControllerSpecialisation* owner) noexcept
        : DocumentController(plugInEntry, instance), specialisation(owner)
    {
    }

    // Points back to the owner, which holds this object and therefore outlives it.
    ARADocumentControllerSpecialisation* const specialisation;

protected:
    using Document = ARA::PlugIn::Document;
    using AudioSource = ARA::PlugIn::AudioSource;
    using AudioModification = ARA::PlugIn::AudioModification;
    using PlaybackRegion = ARA::PlugIn::PlaybackRegion;

    // The callback is a member of the listener class, and it can be called on the specialisation
    // because that derives from the listener class too. Args is deduced from both the callback and
    // the call, so the argument types must match exactly. An exception leaving a callback ends the
    // program, as this function is noexcept.
    template <typename Listener, typename Object, typename... Args>
    void notify(void (Listener::*callback)(Object*, Args...), Object* object, Args... args) noexcept
    {
        (specialisation->*callback)(object, args...);
        // A listener may remove itself inside its callback, as ARAAudioSourceReader does when it
        // is invalidated, so the iteration has to allow for that.
        object->notifyListeners([&](Listener& l) { (l.*callback)(object, args...); });
    }

    // These casts have no run-time check. They hold because the specialisation's factories return
    // the ARA types, so a graph object must not be created any other way.
    static ARADocument* cast(Document* d) { return static_cast<ARADocument*>(d); }
    static ARAAudioSource* cast(AudioSource* s) { return static_cast<ARAAudioSource*>(s); }
    static ARAAudioModification* cast(AudioModification* m)
    {
        return static_cast<ARAAudioModification*>(m);
    }
    static ARAPlaybackRegion* cast(PlaybackRegion* r) { return static_cast<ARAPlaybackRegion*>(r); }

    // The hook names no object, so the event goes to the listeners of the controller's document.
    void willBeginEditing() noexcept override
    {
        notify(&ARADocumentListener::willBeginEditing, cast(getDocument()));
    }
    void didEndEditing() noexcept override
    {
        notify(&ARADocumentListener::didEndEditing, cast(getDocument()));
    }

    bool
    doRestoreObjectsFromArchive(ARA::PlugIn::HostArchiveReader* reader,
                                const ARA::PlugIn::RestoreObjectsFilter* filter) noexcept override
    {
        // The stream lives only for this call, so the specialisation must not keep a reference to
        // it.
        ARAInputStream stream(reader);
        return specialisation->doRestoreObjectsFromStream(stream, filter);
    }
    bool doStoreObjectsToArchive(ARA::PlugIn::HostArchiveWriter* writer,
                                 const ARA::PlugIn::StoreObjectsFilter* filter) noexcept override
    {
        // Writing starts at position 0 of the archive, and the stream again ends with the call.
        ARAOutputStream stream(writer);
        return specialisation->doStoreObjectsToStream(stream, filter);
    }

    // Creation goes to the specialisation alone, as an object that does not exist yet can have no
    // listeners.
    Document* doCreateDocument() noexcept override { return specialisation->doCreateDocument(); }
    // Adding and removing are reported to the listeners of the parent, here the document, with the
    // child as an argument.
    void didAddAudioSourceToDocument(Document* d, AudioSource* s) noexcept override
    {
        notify(&ARADocumentListener::didAddAudioSourceToDocument, cast(d), cast(s));
    }
    void willRemoveAudioSourceFromDocument(Document* d, AudioSource* s) noexcept override
    {
        notify(&ARADocumentListener::willRemoveAudioSourceFromDocument, cast(d), cast(s));
    }
    // The last event for the document's listeners, sent while the object can still be used.
    void willDestroyDocument(Document* d) noexcept override
    {
        notify(&ARADocumentListener::willDestroyDocument, cast(d));
    }

    AudioSource* doCreateAudioSource(Document* d, ARA::ARAAudioSourceHostRef ref) noexcept override
    {
        return specialisation->doCreateAudioSource(cast(d), ref);
    }
    // Sent before the new values are stored, so a callback can compare them with the source's
    // current ones; ARAAudioSourceReader depends on this to notice a new format.
    void willUpdateAudioSourceProperties(
        AudioSource* s,
        ARA::PlugIn::PropertiesPtr<ARA::ARAAudioSourceProperties> p) noexcept override
    {
        notify(&ARAAudioSourceListener::willUpdateAudioSourceProperties, cast(s), p);
    }
    void didUpdateAudioSourceProperties(AudioSource* s) noexcept override
    {
        notify(&ARAAudioSourceListener::didUpdateAudioSourceProperties, cast(s));
    }
    // Despite its prefix this is an event like the others. The scopes tell what changed, and a
    // reader is invalidated only if they affect samples.
    void doUpdateAudioSourceContent(AudioSource* s,
                                    ARA::ContentUpdateScopes scopes) noexcept override
    {
        notify(&ARAAudioSourceListener::doUpdateAudioSourceContent, cast(s), scopes);
    }
    // With enable false, this must reach the listeners before access ends, because
    // ARAAudioSourceReader waits here for its running reads and gives up its host reader.
    void willEnableAudioSourceSamplesAccess(AudioSource* s, bool enable) noexcept override
    {
        notify(&ARAAudioSourceListener::willEnableAudioSourceSamplesAccess, cast(s), enable);
    }
    // With enable true, this is where readers create their host reader again, so access must
    // already be on.
    void didEnableAudioSourceSamplesAccess(AudioSource* s, bool enable) noexcept override
    {
        notify(&ARAAudioSourceListener::didEnableAudioSourceSamplesAccess, cast(s), enable);
    }
    void didAddAudioModificationToAudioSource(AudioSource* s,
                                              AudioModification* m) noexcept override
    {
        notify(&ARAAudioSourceListener::didAddAudioModificationToAudioSource, cast(s), cast(m));
    }
    // Listeners of the source hear this, not those of the modification being removed.
    void willRemoveAudioModificationFromAudioSource(AudioSource* s,
                                                    AudioModification* m) noexcept override
    {
        notify(&ARAAudioSourceListener::willRemoveAudioModificationFromAudioSource, cast(s),
               cast(m));
    }
    // Listeners must drop their pointers to the source now; ARAAudioSourceReader also unregisters
    // itself here.
    void willDestroyAudioSource(AudioSource* s) noexcept override
    {
        notify(&ARAAudioSourceListener::willDestroyAudioSource, cast(s));
    }

    AudioModification* doCreateAudioModification(AudioSource* s,
                                                 ARA::ARAAudioModificationHostRef ref,
                                                 const AudioModification* clone) noexcept override
    {
        // The clone is null unless the host duplicated a modification, and the cast keeps null as
        // null.
        return specialisation->doCreateAudioModification(
            cast(s), ref, static_cast<const ARAAudioModification*>(clone));
    }
    void willUpdateAudioModificationProperties(
        AudioModification* m,
        ARA::PlugIn::PropertiesPtr<ARA::ARAAudioModificationProperties> p) noexcept override
    {
        notify(&ARAAudioModificationListener::willUpdateAudioModificationProperties, cast(m), p);
    }
    void didUpdateAudioModificationProperties(AudioModification* m) noexcept override
    {
        notify(&ARAAudioModificationListener::didUpdateAudioModificationProperties, cast(m));
    }
    // Regions are reported to their modification's listeners, one level below the sources.
    void didAddPlaybackRegionToAudioModification(AudioModification* m,
                                                 PlaybackRegion* r) noexcept override
    {
        notify(&ARAAudioModificationListener::didAddPlaybackRegionToAudioModification, cast(m),
               cast(r));
    }
    void willRemovePlaybackRegionFromAudioModification(AudioModification* m,
                                                       PlaybackRegion* r) noexcept override
    {
        notify(&ARAAudioModificationListener::willRemovePlaybackRegionFromAudioModification,
               cast(m), cast(r));
    }
    void willDestroyAudioModification(AudioModification* m) noexcept override
    {
        notify(&ARAAudioModificationListener::willDestroyAudioModification, cast(m));
    }

    PlaybackRegion* doCreatePlaybackRegion(AudioModification* m,
                                           ARA::ARAPlaybackRegionHostRef ref) noexcept override
    {
        return specialisation->doCreatePlaybackRegion(cast(m), ref);
    }
    // The properties arrive through a pointer wrapper, so a callback that needs them later should
    // copy the values.
    void willUpdatePlaybackRegionProperties(
        PlaybackRegion* r,
        ARA::PlugIn::PropertiesPtr<ARA::ARAPlaybackRegionProperties> p) noexcept override
    {
        notify(&ARAPlaybackRegionListener::willUpdatePlaybackRegionProperties, cast(r), p);
    }
    void didUpdatePlaybackRegionProperties(PlaybackRegion* r) noexcept override
    {
        notify(&ARAPlaybackRegionListener::didUpdatePlaybackRegionProperties, cast(r));
    }
    // Reaches the region's own listeners; those of the modification learn of a removal through the
    // hook above.
    void willDestroyPlaybackRegion(PlaybackRegion* r) noexcept override
    {
        notify(&ARAPlaybackRegionListener::willDestroyPlaybackRegion, cast(r));
    }

    // The role factories are reached from PlugInExtension::bindToARA(), once for each role the
    // instance gets.
    ARA::PlugIn::PlaybackRenderer* doCreatePlaybackRenderer() noexcept override
    {
        return specialisation->doCreatePlaybackRenderer();
    }
    ARA::PlugIn::EditorRenderer* doCreateEditorRenderer() noexcept override
    {
        return specialisation->doCreateEditorRenderer();
    }
    ARA::PlugIn::EditorView* doCreateEditorView() noexcept override
    {
        return specialisation->doCreateEditorView();
    }
};

// The inner controller is created along with the specialisation, so getDocumentController() has a
// result from the start.
ARADocumentControllerSpecialisation::ARADocumentControllerSpecialisation(
    const ARA::PlugIn::PlugInEntry* entry, const ARA::ARADocumentControllerHostInstance* instance)
    : documentController(std::make_unique<ARADocumentControllerImpl>(entry, instance, this))
{
}

// Defined here because deleting the inner controller needs its complete class, which only this
// file has.
ARADocumentControllerSpecialisation::~ARADocumentControllerSpecialisation() = default;

ARA::PlugIn::DocumentController*
ARADocumentControllerSpecialisation::getDocumentController() noexcept
{
    // The specialisation keeps ownership; the caller must not delete the result.
    return documentController.get();
}

ARADocumentControllerSpecialisation*
ARADocumentControllerSpecialisation::getSpecialisedDocumentControllerImpl(
    ARA::PlugIn::DocumentController* dc)
{
    // The cast is valid only for a controller created by a specialisation, since the type is not
    // checked. Null gives null.
    return dc != nullptr ? static_cast<ARADocumentControllerImpl*>(dc)->specialisation : nullptr;
}

// The typed access relies on doCreateDocument() having returned an ARADocument or a class derived
// from it.
ARADocument* ARADocumentControllerSpecialisation::getDocumentImpl()
{
    return documentController->getDocument<ARADocument>();
}

// An override may return a subclass. The role enters itself in the controller's list and is later
// destroyed through the controller by the PlugInExtension that received it.
ARAPlaybackRenderer* ARADocumentControllerSpecialisation::doCreatePlaybackRenderer()
{
    return new ARAPlaybackRenderer(getDocumentController());
}

ARAEditorRenderer* ARADocumentControllerSpecialisation::doCreateEditorRenderer()
{
    return new ARAEditorRenderer(getDocumentController());
}

ARAEditorView* ARADocumentControllerSpecialisation::doCreateEditorView()
{
    return new ARAEditorView(getDocumentController());
}

// The factories return new objects and keep no pointer to them, so ownership passes to the caller.
ARADocument* ARADocumentControllerSpecialisation::doCreateDocument()
{
    return new ARADocument(getDocumentController());
}

ARAAudioSource*
ARADocumentControllerSpecialisation::doCreateAudioSource(ARADocument* document,
                                                         ARA::ARAAudioSourceHostRef hostRef)
{
    return new ARAAudioSource(document, hostRef);
}

// An override that copies state from the modification to clone must do so during this call, since
// that pointer is valid only during construction.
ARAAudioModification* ARADocumentControllerSpecialisation::doCreateAudioModification(
    ARAAudioSource* audioSource, ARA::ARAAudioModificationHostRef hostRef,
    const ARAAudioModification* optionalModificationToClone)
{
    return new ARAAudioModification(audioSource, hostRef, optionalModificationToClone);
}

ARAPlaybackRegion*
ARADocumentControllerSpecialisation::doCreatePlaybackRegion(ARAAudioModification* modification,
                                                            ARA::ARAPlaybackRegionHostRef hostRef)
{
    return new ARAPlaybackRegion(modification, hostRef);
}

// The archive's size is asked for once and then bounds each read and seek.
ARAInputStream::ARAInputStream(ARA::PlugIn::HostArchiveReader* reader)
    : archiveReader(reader), size(static_cast<int64>(reader->getArchiveSize()))
{
}

int ARAInputStream::read(void* destBuffer, int maxBytesToRead)
{
    // Cuts the request to what is left: with a size of 100 and position 90, asking for 20 bytes
    // gives 10. The inner jmax keeps the upper limit from falling below zero, and a negative
    // request becomes 0.
    const auto count = jlimit<int64>(0, jmax<int64>(0, size - position), maxBytesToRead);
    // At the end of the archive count is 0 and the host is not called.
    if (count > 0 && !archiveReader->readBytesFromArchive(static_cast<ARA::ARASize>(position),
                                                          static_cast<ARA::ARASize>(count),
                                                          static_cast<ARA::ARAByte*>(destBuffer)))
    {
        // Returning 0 also means the end of the data, so this flag is what tells a failed read
        // apart. The position stays where it was.
        failure = true;
        return 0;
    }
    position += count;
    return static_cast<int>(count);
}

bool ARAInputStream::setPosition(int64 newPosition)
{
    // Out-of-range positions are clamped, not refused: with a size of 100, 150 becomes 100 and -5
    // becomes 0.
    position = jlimit<int64>(0, size, newPosition);
    return true;
}

bool ARAInputStream::isExhausted()
{
    return position >= size;
}

ARAOutputStream::ARAOutputStream(ARA::PlugIn::HostArchiveWriter* writer) : archiveWriter(writer) {}

bool ARAOutputStream::write(const void* dataToWrite, size_t numberOfBytes)
{
    // The host is given an absolute position with each block, so this stream has to count the
    // bytes itself.
    if (!archiveWriter->writeBytesToArchive(static_cast<ARA::ARASize>(position), numberOfBytes,
                                            static_cast<const ARA::ARAByte*>(dataToWrite)))
        return false;
    // Advances only after success, so the position never runs ahead of what the host accepted.
    position += static_cast<int64>(numberOfBytes);
    return true;
}

bool ARAOutputStream::setPosition(int64 newPosition)
{
    // A negative target is refused and the position kept. There is no upper limit, as the stream
    // does not track the archive's size.
    if (newPosition < 0)
        return false;
    position = newPosition;
    return true;
}

} // namespace juce
