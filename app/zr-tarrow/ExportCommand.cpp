// One trimmed export per clip, through the plug-in's own export.
#include "AudioEncoder.h"
#include "Batch.h"
#include "ClosedExport.h"
#include "Commands.h"
#include "FileIdentity.h"
#include "GapClosing.h"
#include "Interruption.h"
#include "Summary.h"
#include "TimeMap.h"
#include "Track.h"

#include "platform/FileNameText.h"
#include "processor/TrimmedExport.h"

namespace zrtarrow
{

namespace
{

// Why the exports must not be written, or empty: a file the export would replace is one of the
// inputs, or something other than a file.
juce::String checkTargets(const Track& track, const Options& options, const InputFiles& inputs)
{
    // Goes through all clips before the first is exported, so that one refused target stops the
    // run while no export has been written.
    for (const auto& clip : track.getClips())
    {
        const auto target =
            vornplatform::childFile(options.outDir, vorn::exportFileName(clip.fileName));
        // Compares what the path leads to, so an input reached through a link or under another
        // name is found too.
        if (inputs.holds(target))
            return "the export '" + target.getFullPathName() + "' would replace one of the inputs";
        // A path with nothing there passes, and so does an ordinary file, which the export may
        // replace; a folder of that name does not.
        if (target.exists() && !target.existsAsFile())
            return "the export '" + target.getFullPathName() + "' is not a file";
    }
    return {};
}

} // namespace

// Either hands the work to the batch or exports the clips here, one after another. A refused
// folder, track or target returns 1 before any export, while a clip that fails is reported and
// counted and the next one still runs.
int runExport(const Options& options)
{
    if (exportsInBatch(options))
        return runBatchExport(options);
    // An existing folder counts as created, so a repeated run into the same folder passes.
    if (!options.outDir.createDirectory() || !options.outDir.hasWriteAccess())
    {
        reportError("cannot write to the folder '" + options.outDir.getFullPathName() + "'");
        return 1;
    }
    Progress progress(options.quiet);
    auto track = Track::openAnalysed(options, progress);
    if (track == nullptr)
        return 1;
    const InputFiles inputs(options.inputs);
    if (const auto refused = checkTargets(*track, options, inputs); refused.isNotEmpty())
    {
        reportError(refused);
        return 1;
    }

    // The editor exports the clip it shows: show each clip in turn, as a user selecting it.
    int failures = 0;
    for (const auto& clip : track->getClips())
    {
        if (interruptingSignal() != 0)
            return 1;
        // Chosen from this clip alone, so clips stored in different formats need not come out
        // alike.
        const auto format = chooseFormat(options, {clip.storedFormat}, false);
        track->getInstance().setSelection({clip.region});
        auto result = closesGaps(options) ? exportClosed(*track, clip, options, inputs, format)
                                          : track->getProcessor().exportCurrentTo(
                                                options.outDir, format, clip.fileName,
                                                dithers(options, {clip.storedFormat}, format),
                                                [] { return interruptingSignal() != 0; });
        // Tested again before the result is read, so that an interrupted export ends the run and
        // is not reported as a failure of this clip.
        if (interruptingSignal() != 0)
            return 1;
        // Without closed gaps the export matches the recording's timing, so a time map from an
        // earlier run would mislead. It goes only after a successful export, and never when it is
        // itself an input.
        if (result.error.isEmpty() && !closesGaps(options))
        {
            const auto timeMap = timeMapFileFor(juce::File(result.files[0]));
            if (!inputs.holds(timeMap))
                result.error = removeStaleTimeMap(timeMap);
        }
        if (result.error.isNotEmpty())
        {
            reportError(clip.name + ": " + result.error);
            ++failures;
            continue;
        }
        std::printf("%s\n", result.files[0].toRawUTF8());
        if (result.clippedSamples > 0)
            reportWarning(clip.name + ": " + juce::String(result.clippedSamples) +
                          " samples beyond full scale were clipped; --float keeps them");
    }
    printSummary(*track, options, stdout);
    // One failed clip is enough for exit code 1, even when the others were written.
    return failures == 0 ? 0 : 1;
}

} // namespace zrtarrow
