#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace vorntimer
{

// A timer for an object that the host may destroy on its own thread while timers run on the
// message thread: JUCE's VST3 wrapper on Linux runs them on a thread of its own. Stopping waits
// for a tick in progress and no tick starts after it; the framework's timer itself goes on the
// message thread, where a tick can no longer be on its way.
class HostThreadTimer
{
public:
    explicit HostThreadTimer(std::function<void()> tick);
    // Stops.
    ~HostThreadTimer();

    void start(int intervalMs);
    void stop();

private:
    class Ticker;
    std::unique_ptr<Ticker> ticker;

    JUCE_DECLARE_NON_COPYABLE(HostThreadTimer)
};

} // namespace vorntimer
