#include "GapClosing.h"

#include "engine/Gate.h"
#include "platform/ReplaceFile.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace zrtarrow
{

std::vector<Piece> closeGaps(const std::vector<vorn::Segment>& kept, long long maxGap)
{
    std::vector<Piece> pieces;
    for (const auto& segment : kept)
    {
        if (!pieces.empty() && maxGap > 0 && segment.start > pieces.back().to)
        {
            const auto gap = segment.start - pieces.back().to;
            const auto room = std::min(gap, maxGap);
            const auto from = pieces.back().to + (gap - room) / 2;
            pieces.push_back({from, from + room, true});
        }
        pieces.push_back({segment.start, segment.end, false});
    }
    return pieces;
}

bool closesGaps(const Options& options)
{
    return options.closeGaps || options.maxGapMs.has_value();
}

long long maxGapSamples(const Options& options, double rate)
{
    return std::llround(static_cast<double>(options.maxGapMs.value_or(0.0f)) * 0.001 * rate);
}

long long outputLength(const std::vector<Piece>& pieces)
{
    long long length = 0;
    for (const auto& piece : pieces)
        length += piece.to - piece.from;
    return length;
}

juce::String timeMapText(const std::vector<Piece>& pieces, long long inputOffset, double rate)
{
    juce::String text = "output\tinput\tlength\n";
    long long out = 0;
    for (const auto& piece : pieces)
    {
        const auto length = piece.to - piece.from;
        text << juce::String(static_cast<double>(out) / rate, 6) << "\t"
             << juce::String(static_cast<double>(piece.from - inputOffset) / rate, 6) << "\t"
             << juce::String(static_cast<double>(length) / rate, 6) << "\n";
        out += length;
    }
    return text;
}

// Byte by byte, as the framework's own text functions misstep on names that are not UTF-8.
juce::File timeMapFileFor(const juce::File& audio)
{
    auto path = audio.getFullPathName().toStdString();
    const auto name = path.find_last_of('/') + 1; // npos + 1 is 0
    const auto dot = path.find_last_of('.');
    if (dot != std::string::npos && dot > name)
        path.resize(dot);
    path += ".timemap.tsv";
    return juce::File(juce::String(juce::CharPointer_UTF8(path.data()),
                                   juce::CharPointer_UTF8(path.data() + path.size())));
}

juce::String writeTextFile(const juce::File& file, const juce::String& text)
{
    juce::TemporaryFile temporary(file);
    const auto failed = "could not write '" + file.getFullPathName() + "'";
    {
        juce::FileOutputStream stream(temporary.getFile());
        if (!stream.openedOk() || !stream.writeText(text, false, false, nullptr))
            return failed;
        stream.flush();
        if (stream.getStatus().failed())
            return failed;
    }
    return vornplatform::replaceFile(temporary.getFile(), file) ? juce::String() : failed;
}

GapCloser::GapCloser(std::vector<Piece> toWrite, PlayUntrimmed roomTonePlayer, long long fadeLength,
                     Write writer)
    : pieces(std::move(toWrite)), playUntrimmed(std::move(roomTonePlayer)), fadeSamples(fadeLength),
      write(std::move(writer))
{
}

bool GapCloser::writeFrom(const juce::AudioBuffer<float>& buffer, int offset, int count)
{
    pointers.resize(static_cast<size_t>(buffer.getNumChannels()));
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        pointers[static_cast<size_t>(c)] = buffer.getReadPointer(c, offset);
    return write(pointers.data(), count);
}

bool GapCloser::take(const juce::AudioBuffer<float>& block, long long position)
{
    const auto end = position + block.getNumSamples();
    for (; next < pieces.size() && pieces[next].from < end; ++next)
    {
        const auto& piece = pieces[next];
        const auto from = std::max(piece.from, position);
        const auto to = std::min(piece.to, end);
        if (to > from)
        {
            const auto count = static_cast<int>(to - from);
            if (!piece.roomTone)
            {
                if (!writeFrom(block, static_cast<int>(from - position), count))
                    return false;
            }
            else
            {
                // The render has silenced the gap: the plug-in plays it again, untrimmed.
                roomTone.setSize(block.getNumChannels(), count, false, false, true);
                if (!playUntrimmed(roomTone, from))
                    return false;
                const std::vector<vorn::Segment> whole{{piece.from, piece.to}};
                for (int c = 0; c < roomTone.getNumChannels(); ++c)
                    vorn::applyGate(roomTone.getWritePointer(c), count, from, whole, fadeSamples);
                if (!writeFrom(roomTone, 0, count))
                    return false;
            }
        }
        if (piece.to > end)
            break; // goes on in the next block
    }
    return true;
}

} // namespace zrtarrow
