#pragma once

#include "FileIdentity.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace zrtarrow
{

// Where a render goes. A regular file (a symbolic link leads to its file) is written beside
// itself and replaces the earlier one only when complete and checked; standard output ("-"),
// a pipe or a character device such as /dev/null is written in one pass, as a stream. A
// folder, any other device and every input are refused.
class OutputFile
{
public:
    // Null, with the reason in error, when the output must not or cannot be written. Called
    // before any work, so that a refusal comes at once.
    static std::unique_ptr<OutputFile> open(const juce::String& name, const InputFiles& inputs,
                                            juce::String& error);
    // Removes the temporary file unless it was committed.
    ~OutputFile();

    juce::OutputStream& getStream();
    bool isStandardOutput() const { return standardOutput; }
    // The path for messages.
    juce::String describe() const;
    // Why writing failed, for the user.
    juce::String getFailure() const;

    // Flushes and checks every byte (expectedSize in all), then moves a temporary file over
    // its target. False when any of that failed; the earlier file is then still there.
    bool commit(juce::int64 expectedSize);

private:
    class FdStream;

    OutputFile() = default;

    juce::File target;
    juce::File temporary; // beside the target; none for a stream
    bool standardOutput = false;
    int fd = -1;
    bool committed = false;
    int failure = 0; // errno of the call that failed
    std::unique_ptr<FdStream> stream;
};

} // namespace zrtarrow
