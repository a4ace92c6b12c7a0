/*
 * Turns the program's arguments into an Options value or an error message, and holds the help
 * text. A table of flags drives the parsing: each row joins a name and a command to a function
 * that checks the value and stores it. The command is read first, because the lookup of a flag
 * depends on it. The remaining arguments are taken from left to right, so a later flag replaces
 * what an earlier one stored in the same field. Rules that involve several options wait until all
 * arguments are read, so they hold in whatever order the flags came.
 */
#include "CommandLine.h"

#include "engine/ControlRanges.h"
#include "family/NumberText.h"
#include "platform/FileNameText.h"

#include <cmath>
#include <functional>
#include <vector>

namespace zrtarrow
{

namespace
{

// What a flag does to the options, given its value (empty when it takes none or none was
// given); a non-empty result refuses the arguments with that message.
using Apply = std::function<juce::String(Options&, const juce::String&)>;

// One row of the flag table. A name may stand in several rows, one for each command that takes it,
// as --bits does for render and export.
struct Flag
{
    // The function made by limited keeps a copy of this pointer, so the text has to live as long
    // as the table; the rows use string literals.
    const char* name;
    std::optional<Command> command; // the one command it belongs to; any when empty
    bool takesValue;
    Apply apply;
};

// Works through a pointer to a member, so one function serves the plain switches. The value is
// ignored, as these flags are listed as taking none.
Apply setsOn(bool Options::*field)
{
    return [field](Options& o, const juce::String&)
    {
        o.*field = true;
        return juce::String();
    };
}

// The counterpart for an option that starts out true: --no-dither clears dither this way.
Apply setsOff(bool Options::*field)
{
    return [field](Options& o, const juce::String&)
    {
        o.*field = false;
        return juce::String();
    };
}

// The message for an empty value is passed in, so that each flag can say whether it needs a file
// or a folder.
Apply setsPath(juce::File Options::*field, const juce::String& missing)
{
    return [field, missing](Options& o, const juce::String& value)
    {
        if (value.isEmpty())
            return missing;
        // Resolved against the working folder at once, so the option holds a full file and not the
        // text as typed, unlike the path given to -o.
        o.*field = vornplatform::childFile(juce::File::getCurrentWorkingDirectory(), value);
        return juce::String();
    };
}

// --bits 16|24|32f, and --float, which is --bits 32f.
juce::String setsBits(Options& o, const juce::String& value)
{
    // --float takes no value, so the parser passes an empty one, which selects 32-bit float.
    if (value.isEmpty())
    {
        o.bits = "32f";
        return {};
    }
    if (value != "16" && value != "24" && value != "32f")
        return "--bits takes 16, 24 or 32f";
    o.bits = value;
    return {};
}

// The longest pause --max-gap keeps, and the share of each pause --compress-gaps keeps.
constexpr vorn::ControlRange maxGapMsRange{0.0f, 10000.0f};
constexpr vorn::ControlRange compressGapsRange{0.0f, 100.0f};

// A number, refused outside its range.
Flag limited(const char* name, std::optional<Command> command, vorn::ControlRange range,
             std::optional<float> Options::*field)
{
    // The function captures by copy, because it runs long after limited has returned. An empty
    // command makes the flag valid for every command.
    return {name, command, true,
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
                // Both ends of the range are accepted: --max-gap 10000 is stored as 10000, while
                // 10001 has been refused above. The optional is filled only on success, so a
                // refused value leaves it as it was.
                o.*field = static_cast<float>(*number);
                return juce::String();
            }};
}

// A control, refused outside the range the editor's knob offers.
Flag control(const char* name, vorn::ControlRange range, std::optional<float> Options::*field)
{
    // No command is named, so these controls can be given to render, export and analyse alike, and
    // with --print-settings.
    return limited(name, std::nullopt, range, field);
}

// --threshold takes a level or "auto", each clip's own suggestion; the last one given counts.
Flag threshold()
{
    // Starts from an ordinary control and wraps its function. The range check and its messages
    // stay in limited, and only the extra word is handled here.
    auto flag = control("--threshold", vorn::thresholdDbRange, &Options::thresholdDb);
    // The old function is copied into the capture before the assignment replaces it; capturing
    // flag by reference would leave a dangling reference after the return.
    flag.apply = [level = flag.apply](Options& o, const juce::String& value)
    {
        // Both fields are set on every call, which is what makes the last one count. After "auto"
        // and then -40, autoThreshold is false and thresholdDb is -40; in the opposite order the
        // level is cleared and autoThreshold is true.
        o.autoThreshold = value == "auto";
        o.thresholdDb.reset();
        return o.autoThreshold ? juce::String() : level(o, value);
    };
    return flag;
}

// --depth takes a level from -60 to 0 dB or "off", silence.
Flag depth()
{
    // The numeric form has a lower limit of its own, -60, instead of the low end of the control's
    // range, which is reserved for "off". So -60 is accepted as a level and -61 is refused.
    auto flag = control("--depth", {-60.0f, vorn::depthDbRange.high}, &Options::depthDb);
    flag.apply = [level = flag.apply](Options& o, const juce::String& value)
    {
        if (value != "off")
            return level(o, value);
        // Stored directly, without passing through the numeric check, which admits nothing below
        // -60.
        o.depthDb = vorn::depthDbRange.low;
        return juce::String();
    };
    return flag;
}

// The table is built on the first call and stays unchanged until the program ends, so the pointers
// that findFlag returns into it remain valid. The lookup takes the first row that fits, so two
// rows with the same name need different commands.
const std::vector<Flag>& flags()
{
    static const std::vector<Flag> table{
        {"-h", std::nullopt, false,
         [](Options& o, const juce::String&)
         {
             // The parser looks for this command after each flag and returns at once, so help is
             // given even when inputs or required options are missing.
             o.command = Command::help;
             return juce::String();
         }},
        {"--print-settings", std::nullopt, false,
         [](Options& o, const juce::String&)
         {
             // Replaces the command given first, so "render --tail 300 --print-settings" prints
             // the controls and asks for neither inputs nor an output.
             o.command = Command::printSettings;
             return juce::String();
         }},
        {"--quiet", std::nullopt, false, setsOn(&Options::quiet)},
        {"--no-trim", std::nullopt, false, setsOn(&Options::noTrim)},
        {"--bypass", std::nullopt, false, setsOn(&Options::bypass)},
        {"--cuts-only", Command::render, false, setsOn(&Options::cutsOnly)},
        {"--float", Command::render, false, setsBits},
        {"--float", Command::exportClips, false, setsBits},
        {"--bits", Command::render, true, setsBits},
        {"--bits", Command::exportClips, true, setsBits},
        {"--accept-short", Command::render, false, setsOn(&Options::acceptShort)},
        {"--accept-short", Command::exportClips, false, setsOn(&Options::acceptShort)},
        {"--no-dither", Command::render, false, setsOff(&Options::dither)},
        {"--no-dither", Command::exportClips, false, setsOff(&Options::dither)},
        {"--close-gaps", Command::render, false, setsOn(&Options::closeGaps)},
        {"--close-gaps", Command::exportClips, false, setsOn(&Options::closeGaps)},
        limited("--max-gap", Command::render, maxGapMsRange, &Options::maxGapMs),
        limited("--max-gap", Command::exportClips, maxGapMsRange, &Options::maxGapMs),
        limited("--compress-gaps", Command::render, compressGapsRange, &Options::compressGaps),
        limited("--compress-gaps", Command::exportClips, compressGapsRange, &Options::compressGaps),
        {"-j", Command::exportClips, true,
         [](Options& o, const juce::String& value)
         {
             const auto number = family::parseNumber(value.toStdString());
             // The comparison with the floor refuses fractions: 2.5 lies within 1 to 256 but
             // differs from 2. Zero cannot be asked for, as it is the default that stands for one
             // per core.
             if (!number || *number < 1 || *number > 256 || *number != std::floor(*number))
                 return juce::String("-j takes a number of files at once, 1 to 256");
             o.jobs = static_cast<int>(*number);
             return juce::String();
         }},
        {"--json", Command::analyse, false, setsOn(&Options::json)},
        {"--csv", Command::analyse, false, setsOn(&Options::csv)},
        {"--labels", Command::analyse, true,
         setsPath(&Options::labels, "--labels needs a file name")},
        {"--cuts", Command::analyse, false, setsOn(&Options::labelCuts)},
        {"-o", Command::render, true,
         [](Options& o, const juce::String& value)
         {
             // This catches -o without a name after it; a render without any -o is refused once
             // all arguments are read.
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
             // "ends" stores false and "all" stores true. Both differ from leaving the flag out,
             // which keeps the optional empty so that the saved setting applies.
             o.allSilences = value == "all";
             return juce::String();
         }},
        threshold(),
        control("--pre-roll", vorn::preRollMsRange, &Options::preRollMs),
        control("--tail", vorn::tailMsRange, &Options::tailMs),
        control("--min-silence", vorn::gapMsRange, &Options::minSilenceMs),
        control("--fade", vorn::fadeMsRange, &Options::fadeMs),
        depth(),
        {"--fill", std::nullopt, true,
         [](Options& o, const juce::String& value)
         {
             if (value != "roomtone" && value != "silence")
                 return juce::String("--fill takes roomtone or silence");
             // As with --mode, "silence" is an explicit false that overrides the saved setting,
             // not the same as an empty optional.
             o.roomTone = value == "roomtone";
             return juce::String();
         }},
    };
    return table;
}

// The flag of this name that the command takes, or null.
const Flag* findFlag(juce::String name, Command command)
{
    // The two spellings share one row. The name is taken by value so that it can be changed here
    // without touching the caller's argument.
    if (name == "--help")
        name = "-h";
    // A flag of another command is passed over like an unknown one: "render --json" finds no row,
    // as --json belongs to analyse.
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
                                                  standard output; RF64 beyond 4 GiB), or FLAC
                                                  for OUT.flac
  zr-tarrow export  [options] --out-dir DIR IN... one trimmed export per clip, at its own rate
  zr-tarrow analyse [options] [--json|--csv] [--labels FILE [--cuts]] IN...
                                                  kept segments per clip, and kept seconds;
                                                  a label track of the kept (or cut) stretches;
                                                  noise floor, sound level and suggested
                                                  threshold per clip
  zr-tarrow edit    [PROJECT.zrtarrow] [IN...]    the desktop app: the track, the plug-in's
                                                  editor, playback and a project file (one that
                                                  does not exist yet is made by the first save)

Every command prints the controls it used, and where each came from, with its summary (on
standard error when standard output carries audio, JSON or CSV).

The inputs are placed one after another on the track, in order, each as its own clip named
after its file. Formats: WAV, RF64 and Wave64 (integers of 1 to 32 bits, 32- and 64-bit float,
A-law, mu-law), AIFF, FLAC, Ogg Vorbis and MP3. "-" reads one recording from standard input
(render, analyse).

Options (left out: the values saved by the plug-in's editor, as for a new clip):
  --threshold DB      -70 to -10   loudness that counts as sound (dBFS); auto: each clip's
                                   own, from its noise floor (see analyse)
  --pre-roll MS       0 to 200     kept before each sound
  --tail MS           0 to 1000    kept after each sound
  --min-silence MS    20 to 2000   shortest gap cut in "all" mode
  --fade MS           1 to 50      fade at every cut
  --mode ends|all     cut only the ends, or every silence
  --depth DB|off      -60 to 0     level of the cut parts instead of silence; off: silence
  --fill roomtone|silence          the cut parts filled with the recording's own room tone
                                   (from its quietest steady stretches, at the level it was
                                   recorded; depth aside), or silent (or at --depth)
  --no-trim           play the clips untrimmed
  --bypass            bypass the plug-in
  --cuts-only         render: only what the trims cut away, the kept parts silent
  --bits 16|24|32f    the output's samples: 16- or 24-bit integers or 32-bit float (render,
                      export); left out, the inputs' own when they share one of these, else 24
  --float             the same as --bits 32f
  --accept-short      render, export: write an input that is damaged or ends before its
                      header says, with silence for what could not be read (without it,
                      such an input stops the command after the warnings)
  --no-dither         round to 16 bits without dither; by default a recording of more bits
                      that comes out in 16 gets TPDF dither (render, export), where its
                      samples are not 16-bit values already (silence stays silent)
  --close-gaps        remove the cut stretches, joining the kept parts at their fades
                      (render, export); a time map goes beside each file
  --max-gap MS        0 to 10000: instead keep every pause as recorded, at most MS long
                      (render, export); implies --close-gaps. A pause runs from the end of one
                      sound to the start of the next, its tail and pre-roll included, so MS is
                      the longest quiet stretch in the output; a longer one loses its middle,
                      crossfaded over 10 ms, so its room tone goes on. 0: as --close-gaps
  --compress-gaps PERCENT  0 to 100: keep each pause at PERCENT of its length, within
                      --max-gap when given (render, export); implies --close-gaps
  --json, --csv       analyse: the segments as JSON or CSV (samples and seconds); in JSON
                      each byte of a file name that is not UTF-8 is one of \udc80 to \udcff
                      (U+DC00 plus the byte, as Python's surrogateescape reads it)
  --labels FILE       analyse: write a label track, as audio editors import it: start, end
                      (seconds on the track) and the clip's name, tab-separated, per kept stretch
  --cuts              with --labels: one label per cut stretch instead
  --print-settings    print the controls the other options give, and where each comes from
                      (option, saved: the editor's saved settings, default), and stop
  -j N                export: N files at once, each in a process of its own (1 to 256;
                      left out, one per core), with one progress line for the batch
  --quiet             no progress on standard error
  --                  every argument after this is an input
  -h, --help          this text

Examples:
  zr-tarrow render --mode all --close-gaps -o episode-short.wav episode.wav
  zr-tarrow render --mode all --max-gap 400 --bits 16 -o episode-tight.flac episode.wav
  zr-tarrow render --mode all --compress-gaps 50 --max-gap 800 -o episode-paced.wav episode.wav
  zr-tarrow export -j 2 --mode ends --out-dir trimmed takes/*.wav
  zr-tarrow analyse --mode all --labels episode-labels.txt episode.wav
  zr-tarrow analyse --mode all --labels episode-cuts.txt --cuts --csv episode.wav > kept.csv
  zr-tarrow render --threshold -50 -o - episode.wav > episode-trimmed.wav
  zr-tarrow --print-settings --tail 300

A WAV of more than 4 GiB comes out as RF64, as ffmpeg writes it, to a file or to standard
output. Exports are named after their files byte for byte, as "NAME vorn.wav".

Files come out with every channel of the widest clip, as long as the input with the cuts
silent unless gaps are closed. A 16- or 24-bit recording comes out bit for bit wherever it is
not faded or cut; samples beyond full scale are clipped, with a warning, unless --float is
given (FLAC holds 16 or 24 bits). The output replaces an earlier file only once it is
complete; an interrupted run leaves the earlier file as it was.

With --close-gaps, --max-gap or --compress-gaps the output is shorter than the input, and
OUT.timemap.tsv beside it (none for standard output) says where each piece came from: one line
per stretch played without a cut, of output start, input start and length in seconds,
tab-separated, under a header line, so that chapter marks and transcripts can be moved (a
crossfade belongs to the stretch it fades into). The kept audio is the recording as the
plug-in renders it. An output written without closing gaps removes the time map an earlier run
left beside it.

Refused, with a message and a non-zero exit, and no output written: a missing or unreadable
file, a folder, an unknown format, an empty recording, recordings of different sample rates in one render,
more than 8 channels, a value outside its range, an output that is one of the inputs (under
any name or link), an output that is a folder or a device other than a stream such as
/dev/null, an output folder that cannot be written, a WAV header whose samples cannot be read
as it states them. A file that is damaged (each error with its position) or whose header claims
more audio than it holds warns; analyse goes on, and render and export stop unless
--accept-short is given.
)";
}

// An error returns the options gathered so far with the first message, and the arguments after it
// are not read. Callers should look at the error before they use the options.
Parsed parseCommandLine(const juce::StringArray& arguments)
{
    Parsed parsed;
    auto& o = parsed.options;
    // A fresh Options already has help as its command, so returning it untouched asks for the help
    // text. The test for an empty list also has to come first, because the code below reads
    // arguments[0].
    if (arguments.isEmpty() || arguments[0] == "-h" || arguments[0] == "--help")
        return parsed;

    const auto& command = arguments[0];
    if (command == "render")
        o.command = Command::render;
    else if (command == "export")
        o.command = Command::exportClips;
    else if (command == "analyse" || command == "analyze")
        o.command = Command::analyse;
    else if (command == "--print-settings")
        o.command = Command::printSettings;
    else if (command == "edit")
        o.command = Command::edit;
    else
    {
        // There is no default command: a file name in first place is refused here and not taken as
        // an input.
        parsed.error = "unknown command '" + command + "' (render, export, analyse or edit)";
        return parsed;
    }

    bool onlyInputsFollow = false;
    for (int i = 1; i < arguments.size(); ++i)
    {
        const auto& arg = arguments[i];
        // A lone "-" is an input, not a flag. In "render -o - a.wav -- -b.wav" the "-" is used up
        // as the value of -o, a.wav is an input by its first letter, and -b.wav is one because
        // "--" came before it.
        if (onlyInputsFollow || arg == "-" || !arg.startsWith("-"))
        {
            o.inputs.add(arg);
            continue;
        }
        // Only the first "--" has this meaning. A second one meets the test above and is added as
        // an input.
        if (arg == "--")
        {
            onlyInputsFollow = true;
            continue;
        }
        const auto* flag = findFlag(arg, o.command);
        if (flag == nullptr)
            return {o, "unknown option '" + arg + "'"};
        // The next argument is taken whatever it looks like, so that "--threshold -50" works
        // although -50 starts like a flag. Advancing i here keeps the loop from reading it again.
        // When the flag comes last, the value is empty and the flag's own function decides what
        // that means.
        const auto value =
            flag->takesValue && i + 1 < arguments.size() ? arguments[++i] : juce::String();
        o.flagArguments.add(arg);
        // Added even when empty, so in this list a flag that takes a value is followed by exactly
        // one entry for it.
        if (flag->takesValue)
            o.flagArguments.add(value);
        const auto error = flag->apply(o, value);
        if (error.isNotEmpty())
            return {o, error};
        // Leaves before the checks below, which would otherwise answer a request for help with "no
        // input files".
        if (o.command == Command::help)
            return parsed;
    }

    // Printing the controls reads no recording and writes no output, so the requirements below do
    // not apply.
    if (o.command == Command::printSettings)
        return parsed;
    // Only the desktop app can start with nothing to open.
    if (o.inputs.isEmpty() && o.command != Command::edit)
        return {o, "no input files"};
    if (o.json && o.csv)
        return {o, "--json and --csv cannot both be standard output"};
    // A default File means that --labels was not given, since setsPath refuses an empty name.
    if (o.labelCuts && o.labels == juce::File())
        return {o, "--cuts needs --labels FILE"};
    if (o.command == Command::render && o.out.isEmpty())
        return {o, "render needs -o OUT.wav"};
    // Closing the gaps removes exactly what --cuts-only would play.
    if (o.cutsOnly && (o.closeGaps || o.maxGapMs))
        return {o, "--cuts-only cannot close the gaps it plays"};
    if (o.command == Command::exportClips && o.outDir == juce::File())
        return {o, "export needs --out-dir DIR"};
    return parsed;
}

} // namespace zrtarrow
