/*
 * Turns a configuration class, and optionally a controller class, into a static entry whose
 * factory can be handed to the host. The route is getPlugInEntry, then Wrapper::getEntry, which
 * builds the configuration first and the entry from it. When the host calls the factory's create
 * function, Wrapper::create finds the same entry again and has it build a controller through the
 * configuration. Configuration and entry are function-local statics, so they stay valid until
 * static destruction.
 */
#pragma once

#include "platform/ara/plugin/AraPlugInDocumentController.h"

#include <string>

// The plug-in's ARA entry: the values its factory reports, and the creation and destruction of
// its document controllers. One static entry per configuration, built on first use.
namespace ARA
{
namespace PlugIn
{

class FactoryConfig
{
public:
    FactoryConfig() = default;
    virtual ~FactoryConfig() = default;

    virtual ARAAPIGeneration getLowestSupportedApiGeneration() const noexcept
    {
        return kARAAPIGeneration_2_0_Draft;
    }
    virtual ARAAPIGeneration getHighestSupportedApiGeneration() const noexcept
    {
        return kARAAPIGeneration_2_X_Draft;
    }

    virtual DocumentController*
    createDocumentController(const PlugInEntry* entry,
                             const ARADocumentControllerHostInstance* instance) const noexcept = 0;
    // Counterpart of createDocumentController: override it when that method does not use plain
    // new.
    virtual void destroyDocumentController(DocumentController* controller) const noexcept
    {
        delete controller;
    }

    // The factory takes these values once, when the entry is built. Return strings that stay valid
    // from then on, such as literals, not the buffer of a local std::string.
    virtual const char* getFactoryID() const noexcept = 0;
    virtual const char* getPlugInName() const noexcept = 0;
    virtual const char* getManufacturerName() const noexcept = 0;
    virtual const char* getInformationURL() const noexcept = 0;
    virtual const char* getVersion() const noexcept = 0;
    virtual const char* getDocumentArchiveID() const noexcept = 0;
    // Override the count and the list together: for two older archive IDs return 2 here and an
    // array of two below. A count above zero with the default null list would send a reader
    // through a null pointer.
    virtual ARASize getCompatibleDocumentArchiveIDsCount() const noexcept { return 0; }
    virtual const ARAPersistentID* getCompatibleDocumentArchiveIDs() const noexcept
    {
        return nullptr;
    }
    // Must agree with the length of the array from getAnalyzeableContentTypes, as for the archive
    // IDs above.
    virtual ARASize getAnalyzeableContentTypesCount() const noexcept { return 0; }
    virtual const ARAContentType* getAnalyzeableContentTypes() const noexcept { return nullptr; }
    virtual ARAPlaybackTransformationFlags getSupportedPlaybackTransformationFlags() const noexcept
    {
        return kARAPlaybackTransformationNoChanges;
    }
    virtual bool supportsStoringAudioFileChunks() const noexcept { return false; }
};

class PlugInEntry
{
public:
    // The entry for a configuration; with a controller class, the configuration's creation and
    // destruction are replaced by plain new and delete of that class.
    template <typename FactoryConfigClass, typename DocumentControllerClass = void>
    static const PlugInEntry* getPlugInEntry() noexcept
    {
        // The pair of types selects the entry: the same pair yields the same pointer on each call,
        // while another controller class for the same configuration yields a separate entry.
        return Wrapper<FactoryConfigClass, DocumentControllerClass>::getEntry();
    }

    const ARAFactory* getFactory() const noexcept { return &factory; }
    const FactoryConfig* getFactoryConfig() const noexcept { return config; }

private:
    using CreateCall = DocumentController* (*)(const ARADocumentControllerHostInstance*,
                                               const ARADocumentProperties*);

    PlugInEntry(const FactoryConfig* config, CreateCall create) noexcept;
    DocumentController*
    createDocumentControllerWithDocument(const ARADocumentControllerHostInstance* instance,
                                         const ARADocumentProperties* properties) const noexcept;

    // Overrides both methods together so that new and delete stay matched.
    template <typename FactoryConfigClass, typename DocumentControllerClass>
    class WrappedConfig : public FactoryConfigClass
    {
    public:
        DocumentController* createDocumentController(
            const PlugInEntry* entry,
            const ARADocumentControllerHostInstance* instance) const noexcept override
        {
            return new DocumentControllerClass(entry, instance);
        }
        void destroyDocumentController(DocumentController* controller) const noexcept override
        {
            delete controller;
        }
    };
    // Chosen when no controller class is given. The configuration's own overrides stay in force,
    // so it has to define createDocumentController itself.
    template <typename FactoryConfigClass>
    class WrappedConfig<FactoryConfigClass, void> : public FactoryConfigClass
    {
    };

    template <typename FactoryConfigClass, typename DocumentControllerClass> struct Wrapper
    {
        static const PlugInEntry* getEntry() noexcept
        {
            // Must come before the entry, whose constructor calls into it. Statics are destroyed
            // in reverse order, so it also outlives the entry.
            static const WrappedConfig<FactoryConfigClass, DocumentControllerClass> config;
            static const PlugInEntry entry{&config, &create};
            return &entry;
        }
        // The factory's function pointer carries no context, so each instantiation has its own
        // create function and finds its entry through its template arguments.
        static DocumentController* create(const ARADocumentControllerHostInstance* instance,
                                          const ARADocumentProperties* properties)
        {
            return getEntry()->createDocumentControllerWithDocument(instance, properties);
        }
    };

    const FactoryConfig* const config;
    // A snapshot taken at construction: getFactory points into the entry, and later changes in
    // what the configuration returns do not show up here.
    ARAFactory factory;
};

} // namespace PlugIn
} // namespace ARA
