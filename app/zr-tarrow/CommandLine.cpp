#include "CommandLine.h"

#include <cmath>
#include <cstdlib>

namespace zrtarrow
{

namespace
{

// The ranges the editor's knobs offer.
struct ControlRange
{
    const char* flag;
    float low, high;
    std::optional<float> Options::*field;
};

const ControlRange ranges[] = {
    {"--threshold", -70.0f, -10.0f, &Options::thresholdDb},
    {"--pre-roll", 0.0f, 200.0f, &Options::preRollMs},
    {"--tail", 0.0f, 1000.0f, &Options::tailMs},
    {"--min-silence", 20.0f, 2000.0f, &Options::minSilenceMs},
    {"--fade", 1.0f, 50.0f, &Options::fadeMs},
};

std::optional<float> parseNumber(const juce::String& text)
{
    const auto s = text.toStdString();
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (s.empty() || end != s.c_str() + s.size() || !std::isfinite(v))
        return std::nullopt;
    return static_cast<float>(v);
}

} // namespace

juce::String usage()
{
    return R"(Usage:
  zr-tarrow render  [options] -o OUT.wav IN...    the track, trimmed, as one WAV ("-o -": to
                                                  standard output)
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
  --float             write 32-bit float files (render, export); 24-bit otherwise
  --quiet             no progress on standard error
  --                  every argument after this is an input
  -h, --help          this text

Files come out with every channel of the widest clip. A 16- or 24-bit recording comes out bit
for bit wherever it is not faded or cut; samples beyond full scale are clipped, with a
warning, unless --float is given. The output replaces an earlier file only once it is
complete; an interrupted run leaves the earlier file as it was.

Refused, with a message and a non-zero exit, and no output written: a missing or unreadable
file, a folder, an unknown format, an empty recording, recordings of different sample rates,
more than 8 channels, a value outside its range, an output that is one of the inputs (under
any name or link), an output that is a folder or a device other than a stream such as
/dev/null, an output folder that cannot be written. A file whose header claims more audio than
it holds plays what it holds, with a warning.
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

    bool onlyInputsFollow = false;
    for (int i = 1; i < arguments.size(); ++i)
    {
        const auto& arg = arguments[i];
        if (onlyInputsFollow || arg == "-")
        {
            o.inputs.add(arg);
            continue;
        }
        if (arg == "--")
        {
            onlyInputsFollow = true;
            continue;
        }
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
        else if (arg == "--float" && o.command != Command::analyse)
            o.floatOutput = true;
        else if (arg == "--json" && o.command == Command::analyse)
            o.json = true;
        else if (arg == "-o" && o.command == Command::render)
        {
            const auto v = value();
            if (!v || v->isEmpty())
                return {o, "-o needs a file name"};
            o.out = *v;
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
            const ControlRange* range = nullptr;
            for (const auto& r : ranges)
                if (arg == r.flag)
                    range = &r;
            if (range == nullptr)
                return {o, "unknown option '" + arg + "'"};
            const auto v = value();
            const auto parsedNumber = v ? parseNumber(*v) : std::nullopt;
            if (!parsedNumber)
                return {o, arg + " needs a number"};
            const auto number = *parsedNumber;
            if (number < range->low || number > range->high)
                return {o, arg + " " + *v + " is outside " + juce::String(range->low) + " to " +
                               juce::String(range->high)};
            o.*(range->field) = number;
        }
        else
        {
            o.inputs.add(arg);
        }
    }

    if (o.inputs.isEmpty())
        return {o, "no input files"};
    if (o.command == Command::render && o.out.isEmpty())
        return {o, "render needs -o OUT.wav"};
    if (o.command == Command::exportClips && o.outDir == juce::File())
        return {o, "export needs --out-dir DIR"};
    return parsed;
}

} // namespace zrtarrow
