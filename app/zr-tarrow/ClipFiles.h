#pragma once

#include "platform/ara/host/FileAudioProvider.h"
#include "processor/WavWriter.h"

#include <memory>
#include <optional>

namespace zrtarrow
{

// The file's name in quotes, for messages.
juce::String quoted(const juce::File& file);

// Opens a recording as a clip's audio; null, with the reason in error, when it cannot be one
// (missing, a folder, unreadable, not audio, empty, too many channels).
std::unique_ptr<arahost::FileAudioProvider> openClipAudio(const juce::File& file,
                                                          juce::String& error);

// The format the recording's samples are stored in; empty for one zr-tarrow does not write.
std::optional<vorn::SampleFormat> storedFormatOf(const arahost::FileAudioProvider& file);

// The file's name without its extension, as text: bytes that are not UTF-8 (a name from an
// older system) each become a replacement character instead of garbling what follows.
juce::String readableName(const juce::File& file);

// The clip name for a file, with a number when another clip already has it, so that every
// clip has a name, and an export, of its own.
juce::String uniqueName(const juce::String& name, const juce::StringArray& namesTaken);

} // namespace zrtarrow
