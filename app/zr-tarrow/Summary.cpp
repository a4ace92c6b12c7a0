/*
 * Prints the settings line, then the segment count and kept time of each clip, read from an
 * analysed track.
 */
#include "Summary.h"

#include "SettingsReport.h"

#include <cstdio>

namespace zrtarrow
{

void printSummary(const Track& track, const Options& options, std::FILE* destination)
{
    std::fprintf(destination, "%s\n", settingsLine(options).toRawUTF8());
    for (const auto& clip : track.getClips())
    {
        const auto segments = track.plugInModification(clip).copySegments();
        const auto count = segments != nullptr ? static_cast<int>(segments->size()) : 0;
        // Each clip is measured at its own rate: 2,880,000 samples at 48,000 Hz make 60.00 s.
        const auto total = static_cast<double>(clip.numSamples) / clip.sampleRate;
        // Without trimming the whole clip counts as kept, though the segments found are still
        // counted.
        const bool untrimmed = options.noTrim || options.bypass;
        const auto kept = untrimmed ? total : track.keptSeconds(clip);
        std::fprintf(destination, "%s: %d segment%s, kept %.2f s of %.2f s%s\n",
                     clip.name.toRawUTF8(), count, count == 1 ? "" : "s", kept, total,
                     untrimmed ? " (untrimmed)" : "");
    }
    std::fflush(destination);
}

} // namespace zrtarrow
