#pragma once

#include "tests/support/Patience.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace vorntest
{

// Holds a spin lock on a thread of its own, as a busy message thread would, until the test is
// done with what must not wait for it; then tells whether that had to be waited for.
class LockHolder
{
public:
    explicit LockHolder(juce::SpinLock& toHold)
        : thread(
              [this, &toHold]
              {
                  const juce::SpinLock::ScopedLockType lock(toHold);
                  locked = true;
                  for (int ms = 0; ms < patienceMs && !done; ++ms)
                      std::this_thread::sleep_for(std::chrono::milliseconds(1));
                  heldToTheEnd = !done;
              })
    {
        while (!locked)
            std::this_thread::yield();
    }
    ~LockHolder() { release(); }

    // Lets the lock go; true if whatever ran in the meantime waited for it (and so ran only
    // once the holder gave up).
    bool release()
    {
        done = true;
        if (thread.joinable())
            thread.join();
        return heldToTheEnd;
    }

private:
    std::atomic<bool> locked{false}, done{false}, heldToTheEnd{false};
    std::thread thread;
};

} // namespace vorntest
