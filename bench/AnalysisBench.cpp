// The plug-in's own analysis of one recording, read from its file through the host layer: from
// enabling sample access (the quiet period skipped) to the clip's segments published. Its
// time stands beside the baseline's first pass (two_pass_trim --first-pass-only) in
// bench/cli_bench.sh; target within 1.5x.
//   analysis_bench [--threshold DB] [--all] IN
#include "ara/ObjectsByRef.h"
#include "ara/VornAudioModification.h"
#include "ara/VornAudioSource.h"
#include "ara/VornDocumentController.h"
#include "platform/ara/host/Document.h"
#include "platform/ara/host/FileAudioProvider.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <thread>

namespace
{

// Seconds from enabling access to published segments, or a negative number on failure.
double analyse(const juce::File& recording, const vorn::Controls& controls)
{
    std::shared_ptr<arahost::FileAudioProvider> audio = arahost::FileAudioProvider::open(recording);
    if (audio == nullptr)
        return -1.0;
    arahost::Document document(createARAFactory());
    auto* controller = vornara::controllerOf(document.getControllerRef());
    controller->setPacing({0, 1});
    arahost::SourceOptions sourceOptions;
    sourceOptions.audio = audio;
    const auto source = document.createSource(sourceOptions);
    const auto modification = document.createModification(source);
    auto* clip = vornara::objectOf(document.plugInRef(modification));
    clip->setControls(controls);

    const auto start = std::chrono::steady_clock::now();
    document.enableSampleAccess(source, true);
    controller->timerCallback(); // starts the read
    controller->setPacing({std::numeric_limits<juce::uint32>::max(), 1});
    auto* plugInSource = vornara::objectOf(document.plugInRef(source));
    for (;;)
    {
        controller->timerCallback(); // publishes the segments once the read is done
        if (clip->copySegments() != nullptr)
            break;
        if (!*plugInSource->reading && plugInSource->copyEnvelope() == nullptr)
            return -1.0;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    std::printf("%zu segments\n", clip->copySegments()->size());
    return seconds.count();
}

} // namespace

int main(int argc, char** argv)
{
    vorn::Controls controls;
    juce::String path;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--threshold" && i + 1 < argc)
            controls.thresholdDb = std::strtof(argv[++i], nullptr);
        else if (arg == "--all")
            controls.allSilences = true;
        else
            path = argv[i];
    }
    if (path.isEmpty())
    {
        std::fprintf(stderr, "usage: analysis_bench [--threshold DB] [--all] IN\n");
        return 2;
    }
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto seconds =
        analyse(juce::File::getCurrentWorkingDirectory().getChildFile(path), controls);
    if (seconds < 0.0)
    {
        std::fprintf(stderr, "could not analyse %s\n", path.toRawUTF8());
        return 1;
    }
    std::fprintf(stderr, "analysis: %.3f s\n", seconds);
    return 0;
}
