#pragma once

#include <juce_core/juce_core.h>

namespace vorntest
{

// Points HOME and the XDG base folders at a fresh temporary folder for its lifetime, and
// puts the previous values back afterwards.
class TempHome
{
public:
    TempHome();
    ~TempHome();

    juce::File folder() const { return root; }

private:
    juce::File root;
    juce::StringPairArray previous;
};

} // namespace vorntest
