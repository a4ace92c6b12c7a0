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
    printSettings, // the controls the options give, and where each comes from
    edit,
    help
};

// What the user asked for. Controls left out stay empty and come from the saved defaults.
struct Options
{
    Command command = Command::help;
    juce::StringArray inputs;
    juce::StringArray flagArguments; // every argument but the inputs, as given
    int jobs = 0;                    // export: files at once; 0: one per core
    juce::String out;                // render: a path as given, or "-" for standard output
    juce::File outDir;               // export
    bool json = false;               // analyse
    bool csv = false;                // analyse
    juce::File labels;               // analyse: the label track to write, if any
    bool labelCuts = false;          // analyse: the label track marks what is cut
    bool quiet = false;
    bool noTrim = false;
    bool bypass = false;
    bool cutsOnly = false;             // render: only what the trims cut away
    bool acceptShort = false;          // render, export: write what a damaged or short input holds
    juce::String bits;                 // "16", "24" or "32f" (float); empty: the inputs' own
    bool dither = true;                // render, export: TPDF dither where samples become 16-bit
    bool closeGaps = false;            // render, export: the cut stretches removed
    std::optional<float> maxGapMs;     // render, export: pauses shortened to this
    std::optional<float> compressGaps; // render, export: pauses shortened to this percentage
    std::optional<float> thresholdDb, preRollMs, tailMs, minSilenceMs, fadeMs, depthDb;
    bool autoThreshold = false; // each clip's own suggestion instead of thresholdDb
    std::optional<bool> allSilences;
    std::optional<bool> roomTone; // the cut parts filled with each recording's room tone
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
