#include "platform/ara/host/Misuse.h"

#include <juce_core/juce_core.h>

#include <atomic>

namespace arahost
{

namespace
{
std::atomic<int> count{0};
std::atomic<const char*> last{""};
} // namespace

void reportMisuse(const char* what) noexcept
{
    last = what;
    ++count;
    jassertfalse; // an ARA rule was broken: see lastMisuse()
}

int misuseCount() noexcept
{
    return count;
}

const char* lastMisuse() noexcept
{
    return last;
}

} // namespace arahost
