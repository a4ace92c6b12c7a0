#pragma once

#include <juce_core/juce_core.h>

namespace vornbuild
{

// The build's date and time as "Mmm dd yyyy hh:mm:ss" (the day padded with a space), or the fixed
// name a fuzzing build gives itself.
juce::String buildStamp();

// The processor architecture this code was compiled for, fixed at build time.
juce::String architectureText();

// The line every new instance writes to the log.
juce::String creationLine();

} // namespace vornbuild
