#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace zrtarrow
{

enum class Command
{
    render,
    exportClips,
    analyse,
    edit,
    help
};

// What the user asked for. Controls left out stay empty and come from the saved defaults.
struct Options
{
    Command command = Command::help;
    juce::StringArray inputs;
    juce::String out;  // render: a path as given, or "-" for standard output
    juce::File outDir; // export
    bool json = false; // analyse
    bool quiet = false;
    bool noTrim = false;
    bool bypass = false;
    bool floatOutput = false; // 32-bit float files instead of 24-bit integer ones
    std::optional<float> thresholdDb, preRollMs, tailMs, minSilenceMs, fadeMs;
    std::optional<bool> allSilences;
};

struct Parsed
{
    Options options;
    juce::String error; // empty when the arguments make sense
};

// Reads the arguments after the program name. Values outside the editor's ranges are errors.
Parsed parseCommandLine(const juce::StringArray& arguments);

juce::String usage();

} // namespace zrtarrow
