#include "ara/SharedTimeSliceThread.h"

namespace vornara
{

SharedTimeSliceThread::SharedTimeSliceThread()
    : juce::TimeSliceThread(juce::String(JucePlugin_Name) + " ARA reading thread")
{
    addTimeSliceClient(&disposal);
    // High, so that the read-ahead keeps in front of playback while the machine is busy.
    startThread(juce::Thread::Priority::high);
}

SharedTimeSliceThread::~SharedTimeSliceThread()
{
    stopThread(2000);
    disposal.useTimeSlice();
    removeTimeSliceClient(&disposal);
}

void SharedTimeSliceThread::dispose(std::shared_ptr<const void> gone)
{
    const std::lock_guard<std::mutex> guard(disposal.lock);
    disposal.queue.push_back(std::move(gone));
}

int SharedTimeSliceThread::Disposal::useTimeSlice()
{
    std::vector<std::shared_ptr<const void>> taken;
    {
        const std::lock_guard<std::mutex> guard(lock);
        std::swap(taken, queue);
    }
    // Let go of outside the lock: a read-ahead's end takes the thread's own locks.
    taken.clear();
    return 20;
}

} // namespace vornara
