#include "family/HelpSetting.h"

#include "family/SettingsFile.h"

namespace family
{

namespace
{

const char* const helpKey = "help";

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
    return openSettings(sharedSettingsOptions());
}

} // namespace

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
