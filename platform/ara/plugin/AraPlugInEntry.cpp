/*
 * Fills the factory that the host reads and starts document controllers on its behalf. The entry's
 * constructor asks the configuration for its values once and keeps the result. Later creation
 * calls go back to the same configuration for a controller, then give that controller its
 * document.
 */
#include "platform/ara/plugin/AraPlugInEntry.h"

namespace ARA
{
namespace PlugIn
{

namespace
{
ARAFactory makeFactory(const FactoryConfig& config,
                       DocumentController* (*create)(const ARADocumentControllerHostInstance*,
                                                     const ARADocumentProperties*))
{
    // Starts without set values, so a field added to ARAFactory needs its own assignment here.
    ARAFactory factory;
    factory.lowestSupportedApiGeneration = config.getLowestSupportedApiGeneration();
    factory.highestSupportedApiGeneration = config.getHighestSupportedApiGeneration();
    factory.factoryID = config.getFactoryID();
    factory.plugInName = config.getPlugInName();
    factory.manufacturerName = config.getManufacturerName();
    factory.informationURL = config.getInformationURL();
    factory.version = config.getVersion();
    factory.documentArchiveID = config.getDocumentArchiveID();
    factory.compatibleDocumentArchiveIDsCount = config.getCompatibleDocumentArchiveIDsCount();
    factory.compatibleDocumentArchiveIDs = config.getCompatibleDocumentArchiveIDs();
    factory.analyzeableContentTypesCount = config.getAnalyzeableContentTypesCount();
    factory.analyzeableContentTypes = config.getAnalyzeableContentTypes();
    factory.supportedPlaybackTransformationFlags = config.getSupportedPlaybackTransformationFlags();
    factory.supportsStoringAudioFileChunks = config.supportsStoringAudioFileChunks();
    factory.createDocumentControllerWithDocument = create;
    return factory;
}
} // namespace

// Calls the configuration's virtual getters at once, so c must point to a fully constructed
// object, which also has to outlive the entry.
PlugInEntry::PlugInEntry(const FactoryConfig* c, CreateCall create) noexcept
    : config(c), factory(makeFactory(*c, create))
{
}

DocumentController* PlugInEntry::createDocumentControllerWithDocument(
    const ARADocumentControllerHostInstance* instance,
    const ARADocumentProperties* properties) const noexcept
{
    // The configuration must return a real controller, as the pointer is used without a null
    // check. The document comes second because its hooks need the finished subclass.
    auto* controller = config->createDocumentController(this, instance);
    controller->initializeDocument(properties);
    return controller;
}

} // namespace PlugIn
} // namespace ARA
