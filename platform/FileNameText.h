#pragma once

#include <juce_core/juce_core.h>

namespace vornplatform
{

// A file's name, its bytes as they are. The framework's own getFileName() counts a name that is
// not UTF-8 short (a 0x80 byte reads as its end) and then copies all of it into the room it
// counted: it writes past the text it makes.
juce::String fileNameOf(const juce::File& file);

// The file a name or path names, relative to folder unless it starts at the root, its bytes as
// they are: the framework's getChildFile() copies an absolute path through the same short count.
juce::File childFile(const juce::File& folder, const juce::String& nameOrPath);

} // namespace vornplatform
