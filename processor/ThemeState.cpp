/*
 * Answers whether an instance is dark from its state tree first, and otherwise from a flag read
 * once at construction; setting it updates both and the shared file.
 */
#include "processor/ThemeState.h"

#include "family/NumberText.h"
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
        return family::readFlag(*shared, "darkMode", false);
    const auto older = family::openSettings(olderFile());
    return family::readFlag(*older, "darkMode", false);
}

} // namespace

ThemeState::ThemeState(juce::ValueTree& stateTree) : tree(stateTree), savedDark(readSavedDark()) {}

bool ThemeState::isDark() const
{
    // Presence decides, not value: a stored false still beats a saved default of true.
    if (tree.hasProperty(darkMode))
        return family::parseFlag(tree.getProperty(darkMode).toString().toStdString());
    return savedDark;
}

void ThemeState::setDark(bool dark)
{
    // No undo manager is passed, so a theme change is no undo step.
    tree.setProperty(darkMode, dark, nullptr);
    savedDark = dark;
    const auto shared = family::openSettings(family::sharedSettingsOptions());
    shared->setValue("darkMode", dark);
    shared->saveIfNeeded();
}
