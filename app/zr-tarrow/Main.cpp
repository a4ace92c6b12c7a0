// zr-tarrow: trims recordings through the ZR Tarrow plug-in, with the plug-in hosted the way an
// ARA host would host it. See usage() for the commands.
#include "ClipFiles.h"
#include "CommandLine.h"
#include "Commands.h"
#include "Interruption.h"
#include "SettingsReport.h"
#include "edit/EditCommand.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <sys/resource.h>

namespace
{

// Thousands of inputs each need a file open while they are read; the soft limit on open files
// (often 1024) is raised as far as the system lets a process raise it.
void allowMostOpenFiles()
{
    struct rlimit limit = {};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max)
    {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

} // namespace

int main(int argc, char** argv)
{
    allowMostOpenFiles();
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add(zrtarrow::bytesAsText(argv[i])); // file names keep every byte

    const auto parsed = zrtarrow::parseCommandLine(arguments);
    if (parsed.error.isNotEmpty())
    {
        zrtarrow::reportError(parsed.error + " (see zr-tarrow --help)");
        return 2;
    }

    if (parsed.options.command == zrtarrow::Command::help)
    {
        std::printf("%s", zrtarrow::usage().toRawUTF8());
        return 0;
    }

    zrtarrow::catchInterruptions();
    if (const auto warning = zrtarrow::unreadSettingsWarning(); warning.isNotEmpty())
        zrtarrow::reportWarning(warning);
    int exitCode = 1;
    {
        const juce::ScopedJuceInitialiser_GUI framework;
        switch (parsed.options.command)
        {
        case zrtarrow::Command::render:
            exitCode = zrtarrow::runRender(parsed.options);
            break;
        case zrtarrow::Command::exportClips:
            exitCode = zrtarrow::runExport(parsed.options);
            break;
        case zrtarrow::Command::analyse:
            exitCode = zrtarrow::runAnalyse(parsed.options);
            break;
        case zrtarrow::Command::printSettings:
            exitCode = zrtarrow::runPrintSettings(parsed.options);
            break;
        case zrtarrow::Command::edit:
            exitCode = zrtarrow::runEdit(parsed.options.inputs,
                                         [] { return zrtarrow::interruptingSignal() != 0; });
            break;
        case zrtarrow::Command::help:
            break;
        }
    }
    // Everything half written is gone by now.
    zrtarrow::endIfInterrupted();
    return exitCode;
}
