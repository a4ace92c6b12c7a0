#include "CommandLine.h"

#include "engine/ControlRanges.h"
#include "family/NumberText.h"

#include <functional>
#include <vector>

namespace zrtarrow
{

namespace
{

// What a flag does to the options, given its value (empty when it takes none or none was
// given); a non-empty result refuses the arguments with that message.
using Apply = std::function<juce::String(Options&, const juce::String&)>;

struct Flag
{
    const char* name;
    std::optional<Command> command; // the one command it belongs to; any when empty
    bool takesValue;
    Apply apply;
};

Apply setsOn(bool Options::*field)
{
    return [field](Options& o, const juce::String&)
    {
        o.*field = true;
        return juce::String();
    };
}

Apply setsPath(juce::File Options::*field, const juce::String& missing)
{
    return [field, missing](Options& o, const juce::String& value)
    {
        if (value.isEmpty())
            return missing;
        o.*field = juce::File::getCurrentWorkingDirectory().getChildFile(value);
        return juce::String();
    };
}

// A control, refused outside the range the editor's knob offers.
Flag control(const char* name, vorn::ControlRange range, std::optional<float> Options::*field)
{
    return {name, std::nullopt, true,
            [=](Options& o, const juce::String& value)
            {
                const juce::String flag(name);
                const auto number = family::parseNumber(value.toStdString());
                if (!number)
                    return flag + " needs a number";
                // Checked as read, before narrowing: -10.0000001 is outside, not -10.
                if (*number < range.low || *number > range.high)
                    return flag + " " + value + " is outside " + juce::String(range.low) + " to " +
                           juce::String(range.high);
                o.*field = static_cast<float>(*number);
                return juce::String();
            }};
}

const std::vector<Flag>& flags()
{
    static const std::vector<Flag> table{
        {"-h", std::nullopt, false,
         [](Options& o, const juce::String&)
         {
             o.command = Command::help;
             return juce::String();
         }},
        {"--quiet", std::nullopt, false, setsOn(&Options::quiet)},
        {"--no-trim", std::nullopt, false, setsOn(&Options::noTrim)},
        {"--bypass", std::nullopt, false, setsOn(&Options::bypass)},
        {"--float", Command::render, false, setsOn(&Options::floatOutput)},
        {"--float", Command::exportClips, false, setsOn(&Options::floatOutput)},
        {"--json", Command::analyse, false, setsOn(&Options::json)},
        {"-o", Command::render, true,
         [](Options& o, const juce::String& value)
         {
             if (value.isEmpty())
                 return juce::String("-o needs a file name");
             o.out = value; // kept as given: "-" is standard output
             return juce::String();
         }},
        {"--out-dir", Command::exportClips, true,
         setsPath(&Options::outDir, "--out-dir needs a folder")},
        {"--mode", std::nullopt, true,
         [](Options& o, const juce::String& value)
         {
             if (value != "ends" && value != "all")
                 return juce::String("--mode takes ends or all");
             o.allSilences = value == "all";
             return juce::String();
         }},
        control("--threshold", vorn::thresholdDbRange, &Options::thresholdDb),
        control("--pre-roll", vorn::preRollMsRange, &Options::preRollMs),
        control("--tail", vorn::tailMsRange, &Options::tailMs),
        control("--min-silence", vorn::gapMsRange, &Options::minSilenceMs),
        control("--fade", vorn::fadeMsRange, &Options::fadeMs),
    };
    return table;
}

// The flag of this name that the command takes, or null.
const Flag* findFlag(juce::String name, Command command)
{
    if (name == "--help")
        name = "-h";
    for (const auto& flag : flags())
        if (name == flag.name && (!flag.command || *flag.command == command))
            return &flag;
    return nullptr;
}

} // namespace

juce::String usage()
{
    return R"(Usage:
  zr-tarrow render  [options] -o OUT.wav IN...    the track, trimmed, as one WAV ("-o -": to
                                                  standard output)
  zr-tarrow export  [options] --out-dir DIR IN... one trimmed export per clip (same length, cuts silent)
  zr-tarrow analyse [options] [--json] IN...      kept segments per clip, and kept seconds
  zr-tarrow edit    [PROJECT.zrtarrow] [IN...]    the desktop app: the track, the plug-in's
                                                  editor, playback and a project file (one that
                                                  does not exist yet is made by the first save)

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
    else if (command == "edit")
        o.command = Command::edit;
    else
    {
        parsed.error = "unknown command '" + command + "' (render, export, analyse or edit)";
        return parsed;
    }

    bool onlyInputsFollow = false;
    for (int i = 1; i < arguments.size(); ++i)
    {
        const auto& arg = arguments[i];
        if (onlyInputsFollow || arg == "-" || !arg.startsWith("-"))
        {
            o.inputs.add(arg);
            continue;
        }
        if (arg == "--")
        {
            onlyInputsFollow = true;
            continue;
        }
        const auto* flag = findFlag(arg, o.command);
        if (flag == nullptr)
            return {o, "unknown option '" + arg + "'"};
        const auto value =
            flag->takesValue && i + 1 < arguments.size() ? arguments[++i] : juce::String();
        const auto error = flag->apply(o, value);
        if (error.isNotEmpty())
            return {o, error};
        if (o.command == Command::help)
            return parsed;
    }

    if (o.inputs.isEmpty() && o.command != Command::edit)
        return {o, "no input files"};
    if (o.command == Command::render && o.out.isEmpty())
        return {o, "render needs -o OUT.wav"};
    if (o.command == Command::exportClips && o.outDir == juce::File())
        return {o, "export needs --out-dir DIR"};
    return parsed;
}

} // namespace zrtarrow
