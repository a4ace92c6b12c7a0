// The state block the host hands back from a project: whatever it holds, restoring it must
// neither crash nor leak, and what the instance then saves must restore to the same bytes.
#include "tests/fuzz/FuzzEnvironment.h"

#include "processor/PluginProcessor.h"

#include <climits>

namespace
{

juce::MemoryBlock stateOf(VornProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    return block;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vornfuzz::beginInput();
    if (size > INT_MAX)
        return -1;

    VornProcessor restored;
    restored.setStateInformation(data, static_cast<int>(size));
    juce::ignoreUnused(restored.isDarkMode());
    const auto saved = stateOf(restored);

    VornProcessor again;
    again.setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
    if (stateOf(again) != saved)
        __builtin_trap();
    return 0;
}
