#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// What a host that loads the plug-in's module gets from it besides the ARA factory
// (createARAFactory()), for hosts in this process: the binding of a processor's ARA extension
// to a document (the VST3 module's IPlugInEntryPoint2 in a DAW).
namespace vornentry
{

// The processor must carry the framework's ARA extension; null when it does not, or is bound.
const ARA::ARAPlugInExtensionInstance* bind(juce::AudioProcessor& processor,
                                            ARA::ARADocumentControllerRef controller,
                                            ARA::ARAPlugInInstanceRoleFlags knownRoles,
                                            ARA::ARAPlugInInstanceRoleFlags assignedRoles);

// The same as a function a host keeps.
inline auto binding(juce::AudioProcessor& processor)
{
    return [&processor](ARA::ARADocumentControllerRef controller,
                        ARA::ARAPlugInInstanceRoleFlags known,
                        ARA::ARAPlugInInstanceRoleFlags assigned)
    { return bind(processor, controller, known, assigned); };
}

} // namespace vornentry
