#pragma once

// The framework's ARA glue for the product's code: JUCE's own when the plug-in is built with the
// ARA SDK, otherwise our stand-in under the same names. Product code includes only this header
// for ARA and uses only what JUCE's glue also offers.
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#if !JucePlugin_Enable_ARA
#include "platform/ara/plugin/JuceAraAudioSourceReader.h"
#include "platform/ara/plugin/JuceAraDocumentController.h"

// The plug-in's ARA entry; the product defines it.
const ARA::ARAFactory* JUCE_CALLTYPE createARAFactory();
#endif
