#pragma once

#include <juce_core/juce_core.h>

// The waveform view's words, in one place because they differ between operating systems.
namespace vornwave
{

// Shown while the plug-in is not bound to the host's document. logPath is where the log is.
juce::String notConnectedMessage(const juce::String& logPath);
juce::String noClipMessage();
// While the clip's audio is still being read and analysed.
juce::String readingMessage(const juce::String& clipName);
juce::String viewTooltip();

} // namespace vornwave
