/*
 * Moves the process into a throwaway home by rewriting environment variables, and undoes that on
 * destruction. The constructor saves the old values first, then points the folders below the new
 * root. The environment belongs to the whole process, so create this before code that reads it.
 */
#include "tests/support/TempHome.h"

#include <cstdlib>
#include <string>

namespace vorntest
{

namespace
{

// The constructor saves what is listed here, so a variable it changes has to be in this list to be
// put back.
const char* const variables[] = {"HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME", "XDG_MUSIC_DIR",
                                 "XDG_CONFIG_DIRS"};

void setVariable(const juce::String& name, const juce::String& value)
{
    // Empty means unset, so a variable that was missing before is missing again after the restore.
    if (value.isEmpty())
        unsetenv(name.toRawUTF8());
    else
        setenv(name.toRawUTF8(), value.toRawUTF8(), 1);
}

// Unique between processes, so tests running side by side never share a home.
juce::File makeUniqueFolder()
{
    std::string name = juce::File::getSpecialLocation(juce::File::tempDirectory)
                           .getChildFile(".vorn-home-XXXXXX")
                           .getFullPathName()
                           .toStdString();
    // mkdtemp creates the folder and replaces the X characters in place, so name then holds the
    // real path.
    if (mkdtemp(name.data()) == nullptr)
        return {};
    return juce::File(name);
}

} // namespace

TempHome::TempHome() : root(makeUniqueFolder())
{
    for (const auto* name : variables)
        previous.set(name, juce::SystemStats::getEnvironmentVariable(name, {}));

    setVariable("HOME", root.getFullPathName());
    setVariable("XDG_STATE_HOME", root.getChildFile(".local/state").getFullPathName());
    setVariable("XDG_CONFIG_HOME", root.getChildFile(".config").getFullPathName());
    setVariable("XDG_MUSIC_DIR", {});
    setVariable("XDG_CONFIG_DIRS", {});
}

TempHome::~TempHome()
{
    root.deleteRecursively();
    for (const auto& name : previous.getAllKeys())
        setVariable(name, previous[name]);
}

} // namespace vorntest
