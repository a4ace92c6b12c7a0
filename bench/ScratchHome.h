#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

// Points the user's folders at a scratch folder for as long as it lives, so the controller's log
// and the saved defaults stay out of the real ones. Made before the framework starts.
class ScratchHome
{
public:
    ScratchHome()
    {
        home.createDirectory();
        setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
        setenv("XDG_STATE_HOME", home.getChildFile("state").getFullPathName().toRawUTF8(), 1);
        setenv("XDG_CONFIG_HOME", home.getChildFile("config").getFullPathName().toRawUTF8(), 1);
    }
    ~ScratchHome() { home.deleteRecursively(); }
    ScratchHome(const ScratchHome&) = delete;
    ScratchHome& operator=(const ScratchHome&) = delete;

private:
    const juce::TemporaryFile scratch{juce::File(), juce::TemporaryFile::useHiddenFile};
    const juce::File home = scratch.getFile();
};
