#include "Interruption.h"

#include <atomic>
#include <csignal>
#include <initializer_list>

namespace zrtarrow
{

namespace
{

// Atomic, not a volatile sig_atomic_t: the system hands the signal to whichever thread it picks
// (the encoder's, say), and the main thread reads it.
std::atomic<int> caught{0};
static_assert(std::atomic<int>::is_always_lock_free,
              "a signal handler may only touch lock-free atomics");

void onSignal(int number)
{
    caught = number;
}

} // namespace

void catchInterruptions()
{
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a write blocked on a pipe returns, so the render can notice.
    action.sa_flags = SA_RESETHAND;
    for (const int number : {SIGINT, SIGTERM, SIGHUP})
        sigaction(number, &action, nullptr);
}

int interruptingSignal()
{
    return caught;
}

void endIfInterrupted()
{
    const int number = caught;
    if (number == 0)
        return;
    std::signal(number, SIG_DFL);
    std::raise(number);
}

} // namespace zrtarrow
