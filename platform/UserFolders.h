#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

// Where the product keeps its files on this operating system. Nothing else builds these paths.
namespace vornplatform
{

// The diagnostics log file: ~/Library/Logs/Vorn/vorn.log on macOS,
// $XDG_STATE_HOME/Vorn/vorn.log (default ~/.local/state) elsewhere.
juce::File logFile();

// Where trimmed exports go: the "Vorn" folder in the user's music folder (on Linux the XDG music
// folder, default ~/Music).
juce::File exportFolder();

// A settings file for the given options: the framework's place on macOS
// (~/Library/Application Support/<folder>/<name><suffix>); on Linux the same names under
// $XDG_CONFIG_HOME (default ~/.config).
juce::File settingsFile(const juce::PropertiesFile::Options& options);

// Opens that settings file afresh, reading its current contents. Message thread.
std::unique_ptr<juce::PropertiesFile> openSettings(const juce::PropertiesFile::Options& options);

} // namespace vornplatform
