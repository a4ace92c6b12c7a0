#pragma once

#include <juce_data_structures/juce_data_structures.h>

// An instance's light or dark theme. Falls back from the instance's own choice (saved with the
// project in its state tree) to the last choice made in any instance (the shared settings file),
// to the older maker's file, to light. Message thread only.
class ThemeState
{
public:
    // Reads the shared default now; tree is the owning processor's state, which outlives this.
    explicit ThemeState(juce::ValueTree& tree);

    bool isDark() const;

    // Sets the instance's choice and makes it the default for instances created later.
    void setDark(bool dark);

private:
    juce::ValueTree& tree;
    bool savedDark = false;
};
