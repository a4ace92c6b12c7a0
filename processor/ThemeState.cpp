#include "processor/ThemeState.h"

#include "family/SettingsFile.h"

namespace
{

const juce::Identifier darkMode{"darkMode"};

// Read as a fallback only; never written.
juce::PropertiesFile::Options olderFile()
{
    return family::settingsOptions("Olvane", "Olvane");
}

bool readSavedDark()
{
    const auto shared = family::openSettings(family::sharedSettingsOptions());
    if (shared->containsKey("darkMode"))
        return shared->getBoolValue("darkMode");
    const auto older = family::openSettings(olderFile());
    return older->getBoolValue("darkMode", false);
}

} // namespace

ThemeState::ThemeState(juce::ValueTree& stateTree) : tree(stateTree), savedDark(readSavedDark()) {}

bool ThemeState::isDark() const
{
    if (tree.hasProperty(darkMode))
        return static_cast<bool>(tree.getProperty(darkMode));
    return savedDark;
}

void ThemeState::setDark(bool dark)
{
    tree.setProperty(darkMode, dark, nullptr);
    savedDark = dark;
    const auto shared = family::openSettings(family::sharedSettingsOptions());
    shared->setValue("darkMode", dark);
    shared->saveIfNeeded();
}
