// One trimmed export per clip, through the plug-in's own export.
#include "Commands.h"
#include "Summary.h"
#include "Track.h"

namespace zrtarrow
{

int runExport(const Options& options)
{
    if (!options.outDir.createDirectory() || !options.outDir.hasWriteAccess())
    {
        reportError("cannot write to the folder '" + options.outDir.getFullPathName() + "'");
        return 1;
    }
    Progress progress(options.quiet);
    auto track = Track::openAnalysed(options, progress);
    if (track == nullptr)
        return 1;

    // The editor exports the clip it shows: show each clip in turn, as a user selecting it.
    int failures = 0;
    for (const auto& clip : track->getClips())
    {
        track->getInstance().setSelection({clip.region});
        const auto result = track->getProcessor().exportCurrentTo(options.outDir);
        if (result.error.isNotEmpty())
        {
            reportError(clip.name + ": " + result.error);
            ++failures;
        }
        else
        {
            std::printf("%s\n", result.files[0].toRawUTF8());
        }
    }
    printSummary(*track, options);
    return failures == 0 ? 0 : 1;
}

} // namespace zrtarrow
