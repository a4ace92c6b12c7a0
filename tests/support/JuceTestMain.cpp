// GoogleTest's main for tests of the plug-in's code: the framework is initialised once, and
// HOME and the XDG folders point at a temporary folder so no test touches a real home folder.
#include "tests/support/TempHome.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    vorntest::TempHome home;
    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
