#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace family
{

// Opens a settings file with the given options, reading its current contents. A file whose text
// is not whole UTF-8 (between its zero bytes) reads as empty and is never written: the
// framework's reader steps past the end of text that stops inside a letter, into memory that is
// not its own, so a file cut off in the middle of a letter could hang or crash the host.
// Message thread.
std::unique_ptr<juce::PropertiesFile>
openSettingsFile(const juce::File& file, const juce::PropertiesFile::Options& options);

} // namespace family
