/*
 * Connects an ARA host to a plug-in's own document controller class and declares the streams
 * through which that class saves and loads archives. The factory's configuration creates a
 * specialisation object and hands the host the library controller belonging to it. Given that
 * controller, the static getter leads back to the specialisation, and destruction goes the same
 * way before deleting it. Model objects and roles come from overridable hooks, and the typed
 * getters rely on the classes those hooks really create.
 */
#pragma once

#include "platform/ara/plugin/AraPlugInEntry.h"
#include "platform/ara/plugin/JuceAraRoles.h"

#include <memory>

// The framework's customisation point for an ARA document controller: derive from it, override
// the hooks and listener callbacks, and hand createARAFactory<YourClass>() to the host. All of
// it runs on the host's message thread.
namespace juce
{

// The hooks below take the streams by reference, so these declarations are enough until the full
// classes follow further down.
class ARAInputStream;
class ARAOutputStream;

// Abstract because of the store and restore hooks alone: the creation hooks have default versions
// and the inherited listener callbacks have empty bodies, so a subclass overrides just those it
// needs.
class ARADocumentControllerSpecialisation : public ARADocument::Listener,
                                            public ARAAudioSource::Listener,
                                            public ARAAudioModification::Listener,
                                            public ARAPlaybackRegion::Listener
{
public:
    ARADocumentControllerSpecialisation(const ARA::PlugIn::PlugInEntry* entry,
                                        const ARA::ARADocumentControllerHostInstance* instance);
    // Virtual because destroyDocumentController deletes through this base type. The body must be
    // defined where ARADocumentControllerImpl is complete, since the unique_ptr member needs the
    // full type to delete it.
    virtual ~ARADocumentControllerSpecialisation();

    ARA::PlugIn::DocumentController* getDocumentController() noexcept;

    // The factory's values come from the plug-in's build settings.
    template <typename SpecialisationType> static const ARA::ARAFactory* createARAFactory()
    {
        static_assert(std::is_base_of_v<ARADocumentControllerSpecialisation, SpecialisationType>);
        // The entry is chosen by the FactoryConfig type, so two different specialisation classes
        // get separate entries and factories.
        return ARA::PlugIn::PlugInEntry::getPlugInEntry<FactoryConfig<SpecialisationType>>()
            ->getFactory();
    }

    template <typename Specialisation = ARADocumentControllerSpecialisation>
    static Specialisation* getSpecialisedDocumentController(ARA::PlugIn::DocumentController* dc)
    {
        // An unchecked cast: name a type other than the one the factory created and the pointer is
        // wrong without any error.
        return static_cast<Specialisation*>(getSpecialisedDocumentControllerImpl(dc));
    }

    template <typename DocumentType = ARADocument> DocumentType* getDocument()
    {
        // Also unchecked, so DocumentType has to match what doCreateDocument returns.
        return static_cast<DocumentType*>(getDocumentImpl());
    }

protected:
    // Data that ends early reads as zeros rather than stopping the restore, so an implementation
    // that must tell real zeros from missing ones has to check the stream's position or length,
    // and failed() for host errors.
    virtual bool doRestoreObjectsFromStream(ARAInputStream& input,
                                            const ARARestoreObjectsFilter* filter) = 0;
    virtual bool doStoreObjectsToStream(ARAOutputStream& output,
                                        const ARAStoreObjectsFilter* filter) = 0;

    virtual ARAPlaybackRenderer* doCreatePlaybackRenderer();
    virtual ARAEditorRenderer* doCreateEditorRenderer();
    virtual ARAEditorView* doCreateEditorView();

    // Overriding one of these hooks sets the concrete class of that graph object, which is what
    // makes it valid to name that class in the typed getters of the model.
    virtual ARADocument* doCreateDocument();
    virtual ARAAudioSource* doCreateAudioSource(ARADocument* document,
                                                ARA::ARAAudioSourceHostRef hostRef);
    // The last argument is null for a fresh modification; otherwise the new one should start with
    // the state of the one passed in.
    virtual ARAAudioModification*
    doCreateAudioModification(ARAAudioSource* audioSource, ARA::ARAAudioModificationHostRef hostRef,
                              const ARAAudioModification* optionalModificationToClone);
    virtual ARAPlaybackRegion* doCreatePlaybackRegion(ARAAudioModification* modification,
                                                      ARA::ARAPlaybackRegionHostRef hostRef);

private:
    template <typename SpecialisationType> class FactoryConfig : public ARA::PlugIn::FactoryConfig
    {
    public:
        FactoryConfig()
        {
            // The macro holds one archive ID per line. Blank lines are dropped before any pointer
            // is taken, so the lines "a", blank, "b" give two IDs.
            compatibleIDStrings = StringArray::fromLines(JucePlugin_ARACompatibleArchiveIDs);
            compatibleIDStrings.removeEmptyStrings();
            for (const auto& id : compatibleIDStrings)
                compatibleIDs.push_back(id.toRawUTF8());
            // Content analysis and playback transformations are not offered by this layer.
            jassert(JucePlugin_ARAContentTypes == 0 && JucePlugin_ARATransformationFlags == 0);
        }

        const char* getFactoryID() const noexcept override { return JucePlugin_ARAFactoryID; }
        const char* getPlugInName() const noexcept override { return JucePlugin_Name; }
        const char* getManufacturerName() const noexcept override
        {
            return JucePlugin_Manufacturer;
        }
        const char* getInformationURL() const noexcept override
        {
            return JucePlugin_ManufacturerWebsite;
        }
        const char* getVersion() const noexcept override { return JucePlugin_VersionString; }
        const char* getDocumentArchiveID() const noexcept override
        {
            return JucePlugin_ARADocumentArchiveID;
        }
        ARA::ARASize getCompatibleDocumentArchiveIDsCount() const noexcept override
        {
            return compatibleIDs.size();
        }
        const ARA::ARAPersistentID* getCompatibleDocumentArchiveIDs() const noexcept override
        {
            // An empty list is reported as null, matching the count of zero, because data() on an
            // empty vector may return some other pointer.
            return compatibleIDs.empty() ? nullptr : compatibleIDs.data();
        }

        ARA::PlugIn::DocumentController* createDocumentController(
            const ARA::PlugIn::PlugInEntry* entry,
            const ARA::ARADocumentControllerHostInstance* instance) const noexcept override
        {
            // The raw new is balanced by destroyDocumentController; in between, nothing here holds
            // the specialisation except by way of the returned controller.
            return (new SpecialisationType(entry, instance))->getDocumentController();
        }
        void destroyDocumentController(ARA::PlugIn::DocumentController* dc) const noexcept override
        {
            // Deletes the specialisation, not dc itself; the controller goes with it as its
            // unique_ptr member.
            delete getSpecialisedDocumentController(dc);
        }

    private:
        // Owns the text that compatibleIDs points into.
        StringArray compatibleIDStrings;
        std::vector<ARA::ARAPersistentID> compatibleIDs;
    };

    // Untyped halves of the public getters: these find the object and the templates add the cast.
    static ARADocumentControllerSpecialisation*
    getSpecialisedDocumentControllerImpl(ARA::PlugIn::DocumentController* dc);
    ARADocument* getDocumentImpl();

    class ARADocumentControllerImpl;
    std::unique_ptr<ARADocumentControllerImpl> documentController;
};

// Reads a document archive during a restore. Reading past its end yields zeros; a read the host
// fails sets failed().
class ARAInputStream : public InputStream
{
public:
    explicit ARAInputStream(ARA::PlugIn::HostArchiveReader* reader);

    int64 getPosition() override { return position; }
    int64 getTotalLength() override { return size; }
    int read(void* destBuffer, int maxBytesToRead) override;
    bool setPosition(int64 newPosition) override;
    bool isExhausted() override;
    bool failed() const { return failure; }

private:
    // Not owned: the class never deletes it, so the reader must outlive the stream.
    ARA::PlugIn::HostArchiveReader* archiveReader;
    int64 position = 0;
    // Has no default value, so the constructor must set it.
    int64 size;
    bool failure = false;
};

// Writes a document archive during a store; a write the host fails returns false.
class ARAOutputStream : public OutputStream
{
public:
    explicit ARAOutputStream(ARA::PlugIn::HostArchiveWriter* writer);

    int64 getPosition() override { return position; }
    // Nothing to do, as the class keeps no buffer of its own.
    void flush() override {}
    bool write(const void* dataToWrite, size_t numberOfBytes) override;
    bool setPosition(int64 newPosition) override;

private:
    // Not owned, so the writer must outlive the stream.
    ARA::PlugIn::HostArchiveWriter* archiveWriter;
    int64 position = 0;
};

} // namespace juce
