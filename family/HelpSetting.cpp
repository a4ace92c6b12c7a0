#include "family/HelpSetting.h"

#include "family/SettingsFile.h"

namespace family
{

namespace
{

const char* const helpKey = "help";

// The folderName option that puts a settings folder where this system keeps settings. On macOS
// the framework already places it in ~/Library/Application Support; elsewhere it would place it
// straight in the home folder, so the XDG config folder is named in full.
juce::String settingsFolder(const juce::String& folderName)
{
#if JUCE_MAC
    return folderName;
#else
    const auto configHome = juce::SystemStats::getEnvironmentVariable("XDG_CONFIG_HOME", {});
    const auto base =
        juce::File::isAbsolutePath(configHome)
            ? juce::File(configHome)
            : juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile(".config");
    return base.getChildFile(folderName).getFullPathName();
#endif
}

// The cached setting; lastReadMs 0 means never read.
struct HelpCache
{
    bool on = true;
    juce::uint32 lastReadMs = 0;
};

HelpCache& cache()
{
    static HelpCache instance;
    return instance;
}

std::unique_ptr<juce::PropertiesFile> openHelpFile()
{
    const auto options = helpSettingsOptions();
    return openSettingsFile(options.getDefaultFile(), options);
}

} // namespace

juce::PropertiesFile::Options settingsOptions(const juce::String& applicationName,
                                              const juce::String& folderName)
{
    juce::PropertiesFile::Options options;
    options.applicationName = applicationName;
    options.filenameSuffix = ".settings";
    options.folderName = settingsFolder(folderName);
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

juce::PropertiesFile::Options helpSettingsOptions()
{
    return settingsOptions("Plugins", "Pelwick");
}

bool helpOn()
{
    return helpOn(juce::Time::getMillisecondCounter());
}

// Asked at every paint of the help button and every poll of the tooltip window, so the file
// is read at most once per half second; another editor's change shows within that time.
bool helpOn(juce::uint32 nowMs)
{
    auto& c = cache();
    if (c.lastReadMs == 0 || nowMs - c.lastReadMs > 500)
    {
        c.on = readFlag(*openHelpFile(), helpKey, true);
        c.lastReadMs = nowMs;
    }
    return c.on;
}

void setHelpOn(bool on, juce::uint32 nowMs)
{
    const auto file = openHelpFile();
    file->setValue(helpKey, on);
    file->saveIfNeeded();

    auto& c = cache();
    c.on = on;
    c.lastReadMs = nowMs;
}

} // namespace family
