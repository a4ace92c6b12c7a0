#include "platform/UserFolders.h"

namespace vornplatform
{

namespace
{

juce::File home()
{
    return juce::File::getSpecialLocation(juce::File::userHomeDirectory);
}

#if !JUCE_MAC
// An XDG base folder: the variable when it names an absolute path, else the fallback.
juce::File xdgFolder(const char* variable, const char* fallbackUnderHome)
{
    const auto value = juce::SystemStats::getEnvironmentVariable(variable, {});
    if (juce::File::isAbsolutePath(value))
        return juce::File(value);
    return home().getChildFile(fallbackUnderHome);
}
#endif

} // namespace

juce::File logFile()
{
#if JUCE_MAC
    return home().getChildFile("Library/Logs/Vorn/vorn.log");
#else
    return xdgFolder("XDG_STATE_HOME", ".local/state").getChildFile("Vorn/vorn.log");
#endif
}

juce::File exportFolder()
{
    return juce::File::getSpecialLocation(juce::File::userMusicDirectory).getChildFile("Vorn");
}

} // namespace vornplatform
