#include "common/HostThreadTimer.h"

namespace vorntimer
{

class HostThreadTimer::Ticker : public juce::Timer
{
public:
    explicit Ticker(std::function<void()> callback) : tick(std::move(callback)) {}
    ~Ticker() override { stopTimer(); }

    void timerCallback() override
    {
        const juce::ScopedLock guard(lock);
        if (!stopped)
            tick();
    }

    void stopTicking()
    {
        stopTimer();
        const juce::ScopedLock guard(lock); // a tick in progress ends first
        stopped = true;
    }

    void startTicking(int intervalMs)
    {
        {
            const juce::ScopedLock guard(lock);
            stopped = false;
        }
        startTimer(intervalMs);
    }

private:
    juce::CriticalSection lock;
    bool stopped = false;
    std::function<void()> tick;
};

HostThreadTimer::HostThreadTimer(std::function<void()> tick)
    : ticker(std::make_unique<Ticker>(std::move(tick)))
{
}

HostThreadTimer::~HostThreadTimer()
{
    ticker->stopTicking();
    // The framework may have let go of its timer lock to call this one and not called it yet.
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    if (manager == nullptr || manager->isThisTheMessageThread())
        return;
    std::shared_ptr<Ticker> last(std::move(ticker));
    if (!juce::MessageManager::callAsync([last] {}))
        return; // no message loop, so no tick on its way either
}

void HostThreadTimer::start(int intervalMs)
{
    ticker->startTicking(intervalMs);
}

void HostThreadTimer::stop()
{
    ticker->stopTicking();
}

} // namespace vorntimer
