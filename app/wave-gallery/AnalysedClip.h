#pragma once

#include "processor/VornEditorHost.h"

#include <juce_core/juce_core.h>

// A recording put on a host document as one clip, read and analysed by a bound plug-in instance
// with the given controls, and the snapshot its editor would show. Message thread; a failure
// leaves hasRegion false and says why in error.
struct AnalysedClip
{
    VornDisplay display;
    juce::String error;
};

AnalysedClip analyseClip(const juce::File& recording, const vorn::Controls& controls);
