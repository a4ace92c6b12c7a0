#include "ara/SharedTimeSliceThread.h"

namespace vornara
{

SharedTimeSliceThread::SharedTimeSliceThread()
    : juce::TimeSliceThread(juce::String(JucePlugin_Name) + " ARA reading thread")
{
    // High, so that the read-ahead keeps in front of playback while the machine is busy.
    startThread(juce::Thread::Priority::high);
}

SharedTimeSliceThread::~SharedTimeSliceThread()
{
    stopThread(2000);
}

} // namespace vornara
