// The theme an instance starts with, from the shared Pelwick/Plugins.settings or, when that
// file says nothing, the older Olvane/Olvane.settings. The first byte's lowest bit picks which
// file the rest of the input becomes, so the fallback is reached as often as the shared file.
#include "tests/fuzz/FuzzEnvironment.h"

#include "processor/ThemeState.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vornfuzz::beginInput();
    if (size == 0)
        return -1;
    const auto* file = (data[0] & 1) != 0 ? "Olvane/Olvane.settings" : "Pelwick/Plugins.settings";
    if (!vornfuzz::writeSettingsFile(file, data + 1, size - 1))
        return -1;

    juce::ValueTree state{"VORNSTATE"};
    const ThemeState theme{state};
    juce::ignoreUnused(theme.isDark());
    return 0;
}
