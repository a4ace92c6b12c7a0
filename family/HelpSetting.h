#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace family
{

// Options for one of the maker's settings files, <applicationName>.settings in the folder
// folderName: under ~/Library/Application Support on macOS, under $XDG_CONFIG_HOME (default
// ~/.config) elsewhere. XML, saved 3 s after a change, no process lock.
juce::PropertiesFile::Options settingsOptions(const juce::String& applicationName,
                                              const juce::String& folderName);

// The settings file shared by all the maker's plug-ins: Pelwick/Plugins.settings.
juce::PropertiesFile::Options helpSettingsOptions();

// The pop-up help setting (key "help", on when missing), shared by every editor of the
// process and read from the file at most once per 500 ms. Message thread only.
bool helpOn();

// The same, at the caller's millisecond counter (juce::Time::getMillisecondCounter()).
bool helpOn(juce::uint32 nowMs);

// Writes the setting to the file and makes helpOn() return it at once, as read at nowMs.
// A failure to save is not reported; this process keeps the new value. Message thread only.
void setHelpOn(bool on, juce::uint32 nowMs);

} // namespace family
