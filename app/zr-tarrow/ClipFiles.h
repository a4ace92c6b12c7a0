#pragma once

#include "platform/ara/host/FileAudioProvider.h"
#include "processor/WavWriter.h"

#include <memory>
#include <optional>
#include <set>
#include <string>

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
// Text that holds these bytes exactly, whether or not they are UTF-8 (as file names may be).
juce::String bytesAsText(const std::string& bytes);

// The file's name without its extension, byte for byte: what files written after it are named.
juce::String fileBaseName(const juce::File& file);

// The file's name without its extension, as text: bytes that are not UTF-8 (a name from an
// older system) each become a replacement character instead of garbling what follows.
juce::String readableName(const juce::File& file);
// The same for any bytes.
juce::String readableText(const juce::String& bytes);

// Text, every byte of it: bytes that are not UTF-8 each become one of U+DC80 to U+DCFF (the
// byte plus U+DC00), as Python's "surrogateescape" reads them, so that JSON can say what a
// name was.
juce::String escapedName(const juce::String& bytes);

// The names whose exports are taken, so that every clip gets a name, and an export, of its own.
class ClipNames
{
public:
    void take(const juce::String& name);
    // The name, with a number when another clip's export already has its file name.
    juce::String unique(const juce::String& name) const;

private:
    std::set<std::string> taken; // export file names, as bytes
};

// The clip name for a file, with a number when another clip already has it.
juce::String uniqueName(const juce::String& name, const juce::StringArray& namesTaken);

} // namespace zrtarrow
