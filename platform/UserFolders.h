#pragma once

#include <juce_core/juce_core.h>

// Where the product keeps its files on this operating system. Nothing else builds these paths;
// the settings files are the UI kit's (family/SettingsFile.h).
namespace vornplatform
{

// The diagnostics log file: ~/Library/Logs/Vorn/vorn.log on macOS,
// $XDG_STATE_HOME/Vorn/vorn.log (default ~/.local/state) elsewhere.
juce::File logFile();

// Where trimmed exports go: the "Vorn" folder in the user's music folder (on Linux the XDG music
// folder, default ~/Music).
juce::File exportFolder();

} // namespace vornplatform
