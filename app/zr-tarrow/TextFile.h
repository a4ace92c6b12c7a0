#pragma once

#include <juce_core/juce_core.h>

namespace zrtarrow
{

// Writes text to file, replacing an earlier one only once complete. The reason when it could
// not, or empty.
juce::String writeTextFile(const juce::File& file, const juce::String& text);

} // namespace zrtarrow
