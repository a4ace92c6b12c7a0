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
    // The temporary home lives until the fuzzer exits and is removed then. The framework is
    // started and never shut down: shutting it down from a static destructor would run after
    // the framework's own list of objects to delete at shutdown has been destroyed (the plug-in's
    // timers create that list later than any static of ours), and free it twice.
    static vorntest::TempHome home;
    juce::initialiseJuce_GUI();
    // The framework names its temporary files from this generator, seeded by the clock: a fixed
    // seed makes every run of the same inputs take the same paths.
    juce::Random::getSystemRandom().setSeed(20261216);
    return 0;
}
