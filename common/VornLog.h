#pragma once

#include <juce_core/juce_core.h>

// The diagnostics log: one plain-text file for support, shared by every instance and document
// controller of the process. Never call it from the audio thread.
namespace vornlog
{

// The file restarts when it has grown past this many bytes.
constexpr juce::int64 maxBytes = 409600;

// Appends one line: the local time as H:MM:SS, two spaces, the message, CR LF (a line feed
// inside the message becomes CR LF too). Whole lines never interleave across threads.
// Failures only lose the line.
void write(const juce::String& message);

// The time stamp that leads a line: hours without a leading zero, e.g. "0:07:09".
juce::String timeStamp(const juce::Time& localTime);

} // namespace vornlog
