#pragma once

#include <juce_core/juce_core.h>

namespace vornplatform
{

// Moves a finished temporary file over its target in one step. The framework's own move first
// compares the two names as text, and takes names that differ only after a byte that is not
// UTF-8 (0x80, say) for the same file: it then moves nothing and reports success.
bool replaceFile(const juce::File& temporary, const juce::File& target);

} // namespace vornplatform
