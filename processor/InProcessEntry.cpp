/*
 * Binds a processor to an ARA document for a host in the same process, finding the ARA extension
 * by a run-time cast.
 */
#include "processor/InProcessEntry.h"

namespace vornentry
{

const ARA::ARAPlugInExtensionInstance* bind(juce::AudioProcessor& processor,
                                            ARA::ARADocumentControllerRef controller,
                                            ARA::ARAPlugInInstanceRoleFlags knownRoles,
                                            ARA::ARAPlugInInstanceRoleFlags assignedRoles)
{
    auto* extension = dynamic_cast<juce::AudioProcessorARAExtension*>(&processor);
    // A second call returns null and leaves the first binding as it was.
    if (extension == nullptr || extension->isBoundToARA())
        return nullptr;
    return extension->bindToARA(controller, knownRoles, assignedRoles);
}

} // namespace vornentry
