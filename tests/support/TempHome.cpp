#include "tests/support/TempHome.h"

#include <cstdlib>

namespace vorntest
{

namespace
{

const char* const variables[] = {"HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME", "XDG_MUSIC_DIR",
                                 "XDG_CONFIG_DIRS"};

void setVariable(const juce::String& name, const juce::String& value)
{
    if (value.isEmpty())
        unsetenv(name.toRawUTF8());
    else
        setenv(name.toRawUTF8(), value.toRawUTF8(), 1);
}

} // namespace

TempHome::TempHome() : root(juce::File(), juce::TemporaryFile::useHiddenFile)
{
    for (const auto* name : variables)
        previous.set(name, juce::SystemStats::getEnvironmentVariable(name, {}));

    const auto home = root.getFile();
    home.createDirectory();
    setVariable("HOME", home.getFullPathName());
    setVariable("XDG_STATE_HOME", home.getChildFile(".local/state").getFullPathName());
    setVariable("XDG_CONFIG_HOME", home.getChildFile(".config").getFullPathName());
    setVariable("XDG_MUSIC_DIR", {});
    setVariable("XDG_CONFIG_DIRS", {});
}

TempHome::~TempHome()
{
    root.getFile().deleteRecursively();
    for (const auto& name : previous.getAllKeys())
        setVariable(name, previous[name]);
}

} // namespace vorntest
