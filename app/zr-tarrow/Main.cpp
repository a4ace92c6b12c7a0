// zr-tarrow: trims recordings through the ZR Tarrow plug-in, with the plug-in hosted the way an
// ARA host would host it. See usage() for the commands.
#include "CommandLine.h"
#include "Commands.h"

#include <juce_events/juce_events.h>

#include <cstdio>

namespace zrtarrow
{

void reportError(const juce::String& message)
{
    std::fprintf(stderr, "zr-tarrow: %s\n", message.toRawUTF8());
}

} // namespace zrtarrow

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

    const juce::ScopedJuceInitialiser_GUI framework;
    switch (parsed.options.command)
    {
    case zrtarrow::Command::render:
        return zrtarrow::runRender(parsed.options);
    case zrtarrow::Command::exportClips:
        return zrtarrow::runExport(parsed.options);
    case zrtarrow::Command::analyse:
        return zrtarrow::runAnalyse(parsed.options);
    case zrtarrow::Command::help:
        break;
    }
    std::printf("%s", zrtarrow::usage().toRawUTF8());
    return 0;
}
