#pragma once

#include "CommandLine.h"

namespace zrtarrow
{

// One control as a command uses it: "threshold -45 dB (saved)".
struct UsedSetting
{
    juce::String name;
    juce::String value;
    juce::String origin; // "option", "saved" (the editor's saved settings) or "default"
};

// The controls every clip gets: from the options, else the editor's saved settings, else the
// usual defaults.
std::vector<UsedSetting> usedSettings(const Options& options);

// "settings: threshold -45 dB (default), ..." on one line.
juce::String settingsLine(const Options& options);

// Why the editor's saved settings are not read, when they are too large to read: the warning
// every command gives then. Empty when they are read.
juce::String unreadSettingsWarning();

// One control per line, for --print-settings.
juce::String settingsTable(const Options& options);

} // namespace zrtarrow
