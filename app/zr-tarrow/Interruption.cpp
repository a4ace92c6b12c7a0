#include "Interruption.h"

#include <csignal>
#include <initializer_list>

namespace zrtarrow
{

namespace
{

volatile std::sig_atomic_t caught = 0;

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
    if (caught == 0)
        return;
    std::signal(caught, SIG_DFL);
    std::raise(caught);
}

} // namespace zrtarrow
