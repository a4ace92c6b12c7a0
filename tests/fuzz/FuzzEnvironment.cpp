#include "tests/fuzz/FuzzEnvironment.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/time.h>

// The framework's wall clock, in place of the system's: it starts at one fixed moment and moves a
// millisecond each time it is read. What the code under test does with the time of day (the log's
// time stamps vary in length with the hour, numbers with their digits) is then the same on every
// run, and nothing that waits for the clock to pass a moment waits forever. The fuzzer's own
// clocks are other calls and keep the real time.
extern "C" int gettimeofday(struct timeval* __restrict now, void* __restrict) noexcept
{
    static long long millisecondsRead = 0;
    const long long ms = 1797422400000LL + millisecondsRead++; // 16 Dec 2026, 12:00 UTC
    now->tv_sec = static_cast<time_t>(ms / 1000);
    now->tv_usec = static_cast<suseconds_t>(ms % 1000 * 1000);
    return 0;
}

namespace vornfuzz
{

namespace
{

// A test run names the home (VORN_FUZZ_HOME) and keeps it to itself while the program runs: its
// path reaches the code under test (compared, copied, split, and the fuzzer takes what is compared
// into its mutations), so it is the same on every run and every machine; what a killed run left
// behind is cleared. Fuzzing by the clock names none and gets a fresh folder of its own.
class FuzzHome
{
public:
    FuzzHome()
    {
        const char* const named = std::getenv("VORN_FUZZ_HOME");
        if (named != nullptr && *named != '\0')
        {
            root = juce::File(named);
            root.deleteRecursively();
        }
        else
        {
            std::string unique = "/tmp/.vorn-fuzz-home-XXXXXX";
            if (mkdtemp(unique.data()) == nullptr)
                fail("could not make a folder in /tmp");
            root = juce::File(unique);
        }
        if (!root.createDirectory())
            fail("could not make " + root.getFullPathName());
        setenv("HOME", root.getFullPathName().toRawUTF8(), 1);
        setenv("XDG_STATE_HOME", root.getChildFile(".local/state").getFullPathName().toRawUTF8(),
               1);
        setenv("XDG_CONFIG_HOME", configFolder().getFullPathName().toRawUTF8(), 1);
        unsetenv("XDG_MUSIC_DIR");
        unsetenv("XDG_CONFIG_DIRS");
    }

    ~FuzzHome() { root.deleteRecursively(); }

    juce::File folder() const { return root; }
    juce::File configFolder() const { return root.getChildFile(".config"); }

private:
    [[noreturn]] static void fail(const juce::String& what)
    {
        std::fprintf(stderr, "fuzzing home: %s\n", what.toRawUTF8());
        std::abort();
    }

    juce::File root;
};

FuzzHome& home()
{
    // Lives until the fuzzer exits, and is removed then.
    static FuzzHome instance;
    return instance;
}

bool writeFile(const juce::File& file, const std::uint8_t* data, std::size_t size)
{
    if (!file.getParentDirectory().createDirectory())
        return false;
    std::FILE* out = std::fopen(file.getFullPathName().toRawUTF8(), "wb");
    if (out == nullptr)
        return false;
    const bool written = std::fwrite(data, 1, size, out) == size;
    return std::fclose(out) == 0 && written;
}

} // namespace

void beginInput()
{
    // The framework frees unused pooled names (every name read from an input is pooled) once 30
    // seconds have passed, in whichever input runs then; freed here, it happens before every one.
    juce::StringPool::getGlobalPool().garbageCollect();
}

bool writeHomeFile(const char* relativePath, const std::uint8_t* data, std::size_t size)
{
    return writeFile(home().folder().getChildFile(relativePath), data, size);
}

bool writeSettingsFile(const char* relativePath, const std::uint8_t* data, std::size_t size)
{
    home().configFolder().deleteRecursively();
    return writeFile(home().configFolder().getChildFile(relativePath), data, size);
}

} // namespace vornfuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vornfuzz::home();
    // The framework is started and never shut down: shutting it down from a static destructor
    // would run after the framework's own list of objects to delete at shutdown has been
    // destroyed (the plug-in's timers create that list later than any static of ours), and free
    // it twice.
    juce::initialiseJuce_GUI();
    // The framework names some of its files from this generator, seeded by the clock.
    juce::Random::getSystemRandom().setSeed(20261216);
    return 0;
}
