#include "ara/VornDocumentController.h"

// The plug-in's ARA entry, asked for by the host; the factory's names, version and IDs come from
// the plug-in's build settings.
const ARA::ARAFactory* JUCE_CALLTYPE createARAFactory()
{
    return juce::ARADocumentControllerSpecialisation::createARAFactory<
        vornara::VornDocumentController>();
}
