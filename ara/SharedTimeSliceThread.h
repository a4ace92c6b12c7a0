#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <mutex>
#include <vector>

namespace vornara
{

// The one read-ahead thread that fills the buffering readers of every playback renderer in the
// process. Reach it only through juce::SharedResourcePointer: the first renderer that needs it
// starts it, the last one to let go stops it.
class SharedTimeSliceThread : public juce::TimeSliceThread
{
public:
    SharedTimeSliceThread();
    // Stops the thread before the object starts coming apart under it.
    ~SharedTimeSliceThread() override;

    // Lets go of a read-ahead (or whatever holds one) on this thread, soon: letting go of one
    // waits for its fill in progress, a host read that the host's own thread must never wait for.
    void dispose(std::shared_ptr<const void> gone);

private:
    class Disposal : public juce::TimeSliceClient
    {
    public:
        int useTimeSlice() override;
        std::mutex lock;
        std::vector<std::shared_ptr<const void>> queue;
    };
    Disposal disposal;

public:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SharedTimeSliceThread)
};

} // namespace vornara
