/*
 * Turns the kept stretches of a track's clips into text, as tab-separated labels in seconds on the
 * track or as CSV rows counted from each clip's own start. Both exports walk the clips in order
 * and take their stretches from keptParts, so they follow the same cuts. The finished text is
 * returned whole, and writing it is left to the caller.
 */
#include "Labels.h"

#include "TrackGaps.h"

namespace zrtarrow
{

namespace
{

juce::String seconds(long long samples, double rate)
{
    return juce::String(static_cast<double>(samples) / rate, 6);
}

// A CSV field: quoted, with its quotes doubled, when it holds what would split it.
juce::String csvField(const juce::String& text)
{
    if (!text.containsAnyOf(",\"\r\n"))
        return text;
    return "\"" + text.replace("\"", "\"\"") + "\"";
}

// A label's text on one line.
juce::String labelText(const juce::String& name)
{
    // Characters are swapped by index, so the three spaces must match the three characters
    // searched for.
    return name.replaceCharacters("\t\r\n", "   ");
}

} // namespace

juce::String labelTrack(const Track& track, const Options& options, bool cuts)
{
    juce::String text;
    for (const auto& clip : track.getClips())
    {
        const auto rate = clip.sampleRate;
        const auto label = [&](long long start, long long end)
        {
            if (end > start)
                text << seconds(start, rate) << "\t" << seconds(end, rate) << "\t"
                     << labelText(clip.name) << "\n";
        };
        // The cuts are what lies between kept parts: a clip 0 to 100 with parts 10 to 40 and 60 to
        // 100 gives 0 to 10 and 40 to 60, and the empty stretch at the end is dropped.
        auto cutFrom = clip.start;
        for (const auto& part : keptParts(track, clip, options))
        {
            if (cuts)
                label(cutFrom, part.start);
            else
                label(part.start, part.end);
            cutFrom = part.end;
        }
        if (cuts)
            label(cutFrom, clip.start + clip.numSamples);
    }
    return text;
}

juce::String segmentsCsv(const Track& track, const Options& options)
{
    juce::String text = "clip,start,end,start_seconds,end_seconds\n";
    for (const auto& clip : track.getClips())
        for (const auto& part : keptParts(track, clip, options))
        {
            const auto rate = clip.sampleRate;
            const auto start = part.start - clip.start;
            const auto end = part.end - clip.start;
            text << csvField(clip.name) << "," << start << "," << end << "," << seconds(start, rate)
                 << "," << seconds(end, rate) << "\n";
        }
    return text;
}

} // namespace zrtarrow
