#include "tests/fuzz/FuzzEnvironment.h"

#include "tests/support/TempHome.h"

#include <juce_events/juce_events.h>

namespace vornfuzz
{

namespace
{

juce::File configFolder()
{
    return juce::File(juce::SystemStats::getEnvironmentVariable("XDG_CONFIG_HOME", {}));
}

} // namespace

bool writeSettingsFile(const char* relativePath, const std::uint8_t* data, std::size_t size)
{
    configFolder().deleteRecursively();
    const auto file = configFolder().getChildFile(relativePath);
    file.getParentDirectory().createDirectory();
    return file.replaceWithData(data, size);
}

} // namespace vornfuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Both live until the fuzzer exits; the temporary home is removed then.
    static vorntest::TempHome home;
    static const juce::ScopedJuceInitialiser_GUI juce;
    return 0;
}
