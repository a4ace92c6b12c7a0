#pragma once

#include <juce_core/juce_core.h>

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

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SharedTimeSliceThread)
};

} // namespace vornara
