#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace family
{

// The pop-up help setting (key "help" of the shared settings file, on when missing), shared by
// every editor of the process and read from the file at most once per 500 ms. Message thread only.
bool helpOn();

// The same, at the caller's millisecond counter (juce::Time::getMillisecondCounter()).
bool helpOn(juce::uint32 nowMs);

// Writes the setting to the file and makes helpOn() return it at once, as read at nowMs.
// A failure to save is not reported; this process keeps the new value. Message thread only.
void setHelpOn(bool on, juce::uint32 nowMs);

} // namespace family
