#include "processor/ThemeState.h"

#include "family/NumberText.h"
#include "family/SettingsFile.h"
#include "platform/UserFolders.h"

namespace
{

const juce::Identifier darkMode{"darkMode"};

juce::PropertiesFile::Options sharedFile()
{
    return ThemeState::options("Pelwick", "Plugins");
}

// Read as a fallback only; never written.
juce::PropertiesFile::Options olderFile()
{
    return ThemeState::options("Olvane", "Olvane");
}

bool readSavedDark()
{
    const auto shared = vornplatform::openSettings(sharedFile());
    if (shared->containsKey("darkMode"))
        return family::readFlag(*shared, "darkMode", false);
    const auto older = vornplatform::openSettings(olderFile());
    return family::readFlag(*older, "darkMode", false);
}

} // namespace

ThemeState::ThemeState(juce::ValueTree& stateTree) : tree(stateTree), savedDark(readSavedDark()) {}

juce::PropertiesFile::Options ThemeState::options(const juce::String& folderName,
                                                  const juce::String& applicationName)
{
    juce::PropertiesFile::Options o;
    o.applicationName = applicationName;
    o.folderName = folderName;
    o.filenameSuffix = ".settings";
    o.osxLibrarySubFolder = "Application Support";
    return o;
}

bool ThemeState::isDark() const
{
    if (tree.hasProperty(darkMode))
        return family::parseFlag(tree.getProperty(darkMode).toString().toStdString());
    return savedDark;
}

void ThemeState::setDark(bool dark)
{
    tree.setProperty(darkMode, dark, nullptr);
    savedDark = dark;
    const auto shared = vornplatform::openSettings(sharedFile());
    shared->setValue("darkMode", dark);
    shared->saveIfNeeded();
}
