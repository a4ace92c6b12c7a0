#pragma once

#include <juce_core/juce_core.h>

// Where the product keeps its files on this operating system. Nothing else builds these paths.
namespace vornplatform
{

// The diagnostics log file: ~/Library/Logs/Vorn/vorn.log on macOS,
// $XDG_STATE_HOME/Vorn/vorn.log (default ~/.local/state) elsewhere.
juce::File logFile();

} // namespace vornplatform
