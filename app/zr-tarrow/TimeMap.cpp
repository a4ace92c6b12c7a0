/*
 * Builds the table that maps output time back to input time, and manages the file it goes into.
 * timeMapText merges pieces into lines, timeMapFileFor derives the file's path from the audio's,
 * and the last two functions return a message for the user or an empty string when all is well.
 */
#include "TimeMap.h"

#include "platform/FileNameText.h"

#include <string>

namespace zrtarrow
{

juce::String timeMapText(const std::vector<Piece>& pieces, long long inputOffset, double rate)
{
    juce::String text = "output\tinput\tlength\n";
    const auto seconds = [rate](long long samples)
    { return juce::String(static_cast<double>(samples) / rate, 6); };
    long long out = 0;
    for (size_t i = 0; i < pieces.size();)
    {
        // The pieces that follow on in the input make one line.
        auto end = i + 1;
        // A crossfade always opens a line, and the piece that follows on from it joins. Pieces
        // 0-100, crossfade 500-510 and 510-800 give two lines: output 0, input 0, length 100, then
        // output 100, input 500, length 300.
        while (end < pieces.size() && pieces[end].from == pieces[end - 1].to &&
               pieces[end].source != Piece::Source::crossfade)
            ++end;
        const auto length = pieces[end - 1].to - pieces[i].from;
        text << seconds(out) << "\t" << seconds(pieces[i].from - inputOffset) << "\t"
             << seconds(length) << "\n";
        out += length;
        i = end;
    }
    return text;
}

// Byte by byte, as the framework's own text functions misstep on names that are not UTF-8.
juce::File timeMapFileFor(const juce::File& audio)
{
    auto path = audio.getFullPathName().toStdString();
    const auto name = path.find_last_of('/') + 1; // npos + 1 is 0
    const auto dot = path.find_last_of('.');
    // A dot in a folder name, or one that starts the file name, is no extension: "/a.b/talk" and
    // "/a/.wav" keep their whole path and only gain the ending.
    if (dot != std::string::npos && dot > name)
        path.resize(dot);
    path += ".timemap.tsv";
    return juce::File(juce::String(juce::CharPointer_UTF8(path.data()),
                                   juce::CharPointer_UTF8(path.data() + path.size())));
}

juce::String refuseTimeMapName(const juce::File& timeMap)
{
    constexpr size_t longestName = 255; // bytes, on every file system Linux writes to
    if (vornplatform::fileNameOf(timeMap).getNumBytesAsUTF8() <= longestName)
        return {};
    return "the time map '" + vornplatform::fileNameOf(timeMap) +
           "' would have a name longer than " + juce::String(static_cast<int>(longestName)) +
           " bytes; choose a shorter output name";
}

juce::String removeStaleTimeMap(const juce::File& timeMap)
{
    // A map that is not there counts as removed.
    if (!timeMap.existsAsFile() || timeMap.deleteFile())
        return {};
    return "could not remove the time map '" + timeMap.getFullPathName() +
           "' of an earlier run, which no longer matches";
}

} // namespace zrtarrow
