#pragma once

#include <chrono>
#include <thread>

namespace vornara
{

// Waits for something the audio threads let go of within a block: spins a little, then yields
// the core, so that a writer on a busy machine does not hold up the thread it waits for.
// Never for the audio threads themselves.
template <typename Condition> void waitBrieflyUntil(Condition done)
{
    for (int spins = 0; !done(); ++spins)
    {
        if (spins < 64)
            std::this_thread::yield();
        else
            std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
}

} // namespace vornara
