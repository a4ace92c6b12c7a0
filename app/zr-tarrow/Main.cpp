// zr-tarrow: trims recordings through the ZR Tarrow plug-in, with the plug-in hosted the way an
// ARA host would host it. See usage() for the commands.
#include "CommandLine.h"
#include "Commands.h"
#include "Interruption.h"
#include "edit/EditCommand.h"

#include <juce_events/juce_events.h>

#include <cstdio>

// Parses the arguments, runs the one command they name and returns its exit code. Arguments that
// make no sense end with 2, which keeps them apart from the 1 of a command that failed.
int main(int argc, char** argv)
{
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add(juce::String::fromUTF8(argv[i]));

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

    // From here on a first signal only sets a flag, so it must come before a command starts work
    // that needs cleaning up.
    zrtarrow::catchInterruptions();
    int exitCode = 1;
    {
        // The block makes the framework shut down before endIfInterrupted, which may end the
        // process by a signal and so run no destructors.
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
    // Reached only when no signal was caught.
    return exitCode;
}
