// Each clip's kept segments and levels, as text or JSON.
#include "ClipFiles.h"
#include "ClipLevels.h"
#include "Commands.h"
#include "FileIdentity.h"
#include "Labels.h"
#include "SettingsReport.h"
#include "Summary.h"
#include "TextFile.h"
#include "Track.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace zrtarrow
{

namespace
{

// Describes one clip; its segments become [start, end] pairs in samples at the clip's own rate, or
// an empty array when the clip has no list.
juce::var clipAsJson(const Track& track, const Clip& clip)
{
    // Reference counted: the var made at the return takes it over, and until then nothing else
    // frees it.
    auto* object = new juce::DynamicObject();
    object->setProperty("name", escapedName(clip.fileName));
    object->setProperty("file", clip.fromStandardInput ? juce::String("-")
                                                       : escapedName(clip.file.getFullPathName()));
    object->setProperty("sampleRate", clip.sampleRate);
    object->setProperty("channels", clip.numChannels);
    object->setProperty("samples", static_cast<juce::int64>(clip.numSamples));
    juce::Array<juce::var> segments;
    if (const auto list = track.plugInModification(clip).copySegments())
        for (const auto& s : *list)
        {
            juce::Array<juce::var> pair;
            pair.add(static_cast<juce::int64>(s.start));
            pair.add(static_cast<juce::int64>(s.end));
            segments.add(pair);
        }
    object->setProperty("segments", segments);
    object->setProperty("keptSeconds", track.keptSeconds(clip));
    object->setProperty("totalSeconds", static_cast<double>(clip.numSamples) / clip.sampleRate);
    addClipLevels(track, clip, *object);
    return juce::var(object);
}

} // namespace

// Returns 1 when the track cannot be opened or the label track cannot be written, otherwise 0. The
// label track is written first, whatever is printed afterwards. CSV wins when both csv and json
// are set, and the text summary appears when neither is.
int runAnalyse(const Options& options)
{
    Progress progress(options.quiet);
    auto track = Track::openAnalysed(options, progress);
    if (track == nullptr)
        return 1;

    if (options.labels != juce::File())
    {
        // The inputs are compared before anything is written, so a label path that names a
        // recording ends in an error with the recording untouched. An empty text means success.
        auto error =
            InputFiles(options.inputs).holds(options.labels)
                ? "the label track '" + options.labels.getFullPathName() +
                      "' would replace one of the inputs"
                : writeTextFile(options.labels, labelTrack(*track, options, options.labelCuts));
        if (error.isNotEmpty())
        {
            reportError(error);
            return 1;
        }
    }
    // Goes to standard error, which keeps it out of the CSV or JSON that a program may read from
    // standard output.
    if (options.csv || options.json)
        std::fprintf(stderr, "%s\n", settingsLine(options).toRawUTF8());
    if (options.csv)
    {
        // Passed through %s, so a percent sign in the text is not taken for a format.
        std::printf("%s", segmentsCsv(*track, options).toRawUTF8());
        return 0;
    }
    if (options.json)
    {
        juce::Array<juce::var> clips;
        // One array element per clip in the track's order, even for a clip without segments.
        for (const auto& clip : track->getClips())
            clips.add(clipAsJson(*track, clip));
        // The framework ends its lines as Windows does; a carriage return in a name is escaped.
        auto text = juce::JSON::toString(juce::var(clips)).toStdString();
        text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
        std::printf("%s\n", text.c_str());
        return 0;
    }

    printSummary(*track, options, stdout);
    // Samples first, then the same bounds in seconds at the clip's rate: 24000-72000 at 48000 Hz
    // prints 0.500 s to 1.500 s. A clip without a list prints no lines.
    for (const auto& clip : track->getClips())
        if (const auto list = track->plugInModification(clip).copySegments())
            for (const auto& s : *list)
                std::printf("  %s %lld-%lld (%.3f s to %.3f s)\n", clip.name.toRawUTF8(),
                            static_cast<long long>(s.start), static_cast<long long>(s.end),
                            static_cast<double>(s.start) / clip.sampleRate,
                            static_cast<double>(s.end) / clip.sampleRate);
    printClipLevels(*track, stdout);
    return 0;
}

} // namespace zrtarrow
