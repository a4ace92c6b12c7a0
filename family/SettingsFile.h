#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <optional>

namespace family
{

// Options for one of the maker's settings files, <applicationName>.settings in the folder
// folderName: under ~/Library/Application Support on macOS, under $XDG_CONFIG_HOME (default
// ~/.config) elsewhere. XML, saved 3 s after a change, no process lock. Every settings file is
// described here and nowhere else, so the options' getDefaultFile() names the file everywhere.
juce::PropertiesFile::Options settingsOptions(const juce::String& applicationName,
                                              const juce::String& folderName);

// The settings file shared by all the maker's plug-ins: Pelwick/Plugins.settings.
juce::PropertiesFile::Options sharedSettingsOptions();

// Opens the settings file of these options, reading its current contents. Message thread.
std::unique_ptr<juce::PropertiesFile> openSettings(const juce::PropertiesFile::Options& options);

// The most a settings file may hold: a few hundred bytes is what the maker's plug-ins write.
// The framework reads settings in time that grows with the square of their number.
constexpr juce::int64 largestSettingsFile = 64 * 1024;

// Opens a settings file with the given options, reading its current contents. A file the
// framework's reader cannot take safely reads as empty and is never written: text that is not
// whole UTF-8 (between its zero bytes), which the reader follows past its end into memory that
// is not its own, a processing instruction after the start, on which it never returns, and a
// file over largestSettingsFile, which would keep it busy for seconds or more. Any of them
// could crash or hang the host.
// Message thread.
std::unique_ptr<juce::PropertiesFile>
openSettingsFile(const juce::File& file, const juce::PropertiesFile::Options& options);

// The number stored under key, read with parseNumber (NumberText.h), never with the framework's
// number reader: empty when the key is missing or its text is not a finite number.
std::optional<double> readNumber(const juce::PropertySet& settings, juce::StringRef key);

// The yes-or-no setting stored under key, read with parseFlag; whenMissing without the key.
bool readFlag(const juce::PropertySet& settings, juce::StringRef key, bool whenMissing);

} // namespace family
