#include "CommandLine.h"

#include "engine/ControlRanges.h"
#include "family/NumberText.h"

namespace zrtarrow
{

namespace
{

// The options that set a number control, each limited to the range its knob offers.
struct ControlFlag
{
    const char* flag;
    vorn::ControlRange range;
    std::optional<float> Options::*field;
};

const ControlFlag flags[] = {
    {"--threshold", vorn::thresholdDbRange, &Options::thresholdDb},
    {"--pre-roll", vorn::preRollMsRange, &Options::preRollMs},
    {"--tail", vorn::tailMsRange, &Options::tailMs},
    {"--min-silence", vorn::gapMsRange, &Options::minSilenceMs},
    {"--fade", vorn::fadeMsRange, &Options::fadeMs},
};

} // namespace

juce::String usage()
{
    return R"(Usage:
  zr-tarrow render  [options] -o OUT.wav IN...    the track, trimmed, as one WAV
  zr-tarrow export  [options] --out-dir DIR IN... one trimmed export per clip (same length, cuts silent)
  zr-tarrow analyse [options] [--json] IN...      kept segments per clip, and kept seconds

The inputs are placed one after another on the track, in order, each as its own clip named
after its file. Any format the framework reads: WAV, AIFF, FLAC, Ogg Vorbis.

Options (left out: the values saved by the plug-in's editor, as for a new clip):
  --threshold DB      -70 to -10   loudness that counts as sound (dBFS)
  --pre-roll MS       0 to 200     kept before each sound
  --tail MS           0 to 1000    kept after each sound
  --min-silence MS    20 to 2000   shortest gap cut in "all" mode
  --fade MS           1 to 50      fade at every cut
  --mode ends|all     cut only the ends, or every silence
  --no-trim           play the clips untrimmed
  --bypass            bypass the plug-in
  --quiet             no progress on standard error
  -h, --help          this text

Refused, with a message and a non-zero exit, and no output written: a missing or unreadable
file, an unknown format, an empty recording, recordings of different sample rates, more than
8 channels, a value outside its range, an output that is one of the inputs, an output folder
that cannot be written.
)";
}

Parsed parseCommandLine(const juce::StringArray& arguments)
{
    Parsed parsed;
    auto& o = parsed.options;
    if (arguments.isEmpty() || arguments[0] == "-h" || arguments[0] == "--help")
        return parsed;

    const auto& command = arguments[0];
    if (command == "render")
        o.command = Command::render;
    else if (command == "export")
        o.command = Command::exportClips;
    else if (command == "analyse" || command == "analyze")
        o.command = Command::analyse;
    else
    {
        parsed.error = "unknown command '" + command + "' (render, export or analyse)";
        return parsed;
    }

    for (int i = 1; i < arguments.size(); ++i)
    {
        const auto& arg = arguments[i];
        const auto value = [&]() -> std::optional<juce::String>
        {
            if (i + 1 >= arguments.size())
                return std::nullopt;
            return arguments[++i];
        };

        if (arg == "-h" || arg == "--help")
        {
            o.command = Command::help;
            return parsed;
        }
        if (arg == "--quiet")
            o.quiet = true;
        else if (arg == "--no-trim")
            o.noTrim = true;
        else if (arg == "--bypass")
            o.bypass = true;
        else if (arg == "--json" && o.command == Command::analyse)
            o.json = true;
        else if (arg == "-o" && o.command == Command::render)
        {
            const auto v = value();
            if (!v || v->isEmpty())
                return {o, "-o needs a file name"};
            o.out = juce::File::getCurrentWorkingDirectory().getChildFile(*v);
        }
        else if (arg == "--out-dir" && o.command == Command::exportClips)
        {
            const auto v = value();
            if (!v || v->isEmpty())
                return {o, "--out-dir needs a folder"};
            o.outDir = juce::File::getCurrentWorkingDirectory().getChildFile(*v);
        }
        else if (arg == "--mode")
        {
            const auto v = value();
            if (v == juce::String("ends"))
                o.allSilences = false;
            else if (v == juce::String("all"))
                o.allSilences = true;
            else
                return {o, "--mode takes ends or all"};
        }
        else if (arg.startsWith("-"))
        {
            const ControlFlag* control = nullptr;
            for (const auto& r : flags)
                if (arg == r.flag)
                    control = &r;
            if (control == nullptr)
                return {o, "unknown option '" + arg + "'"};
            const auto v = value();
            const auto number = v ? family::parseNumber(v->toStdString()) : std::nullopt;
            if (!number)
                return {o, arg + " needs a number"};
            const auto [low, high] = control->range;
            if (*number < low || *number > high)
                return {o, arg + " " + *v + " is outside " + juce::String(low) + " to " +
                               juce::String(high)};
            o.*(control->field) = static_cast<float>(*number);
        }
        else
        {
            o.inputs.add(arg);
        }
    }

    if (o.inputs.isEmpty())
        return {o, "no input files"};
    if (o.command == Command::render && o.out == juce::File())
        return {o, "render needs -o OUT.wav"};
    if (o.command == Command::exportClips && o.outDir == juce::File())
        return {o, "export needs --out-dir DIR"};
    return parsed;
}

} // namespace zrtarrow
