#pragma once

#include <juce_core/juce_core.h>

namespace vornplatform
{

// A file that does not exist yet, in the target's folder, to write the target's successor into
// before it is moved over the target. Its name is short and its own (".partial-" and 16
// hexadecimal digits), not the target's name with more added: a target whose name is near the
// file system's limit of 255 bytes has a temporary file all the same.
juce::File temporaryFileBeside(const juce::File& target);

} // namespace vornplatform
