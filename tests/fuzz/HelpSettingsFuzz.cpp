// The pop-up help setting in the shared Pelwick/Plugins.settings.
#include "tests/fuzz/FuzzEnvironment.h"

#include "family/HelpSetting.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vornfuzz::beginInput();
    if (!vornfuzz::writeSettingsFile("Pelwick/Plugins.settings", data, size))
        return -1;
    // The setting is cached for half a second: a clock a second further on for every input
    // makes each one read its file.
    static juce::uint32 nowMs = 0;
    nowMs += 1000;
    juce::ignoreUnused(family::helpOn(nowMs));
    return 0;
}
