#include "GapClosing.h"

#include <algorithm>
#include <cmath>

namespace zrtarrow
{

namespace
{

constexpr double crossfadeSeconds = 0.01;

// The length of the gate's fade at each edge of the part, as the plug-in applies it.
long long gateFade(const KeptPart& part)
{
    if (part.fade <= 0)
        return 0;
    const auto fade = std::min((part.end - part.start) / 2, part.fade);
    return fade < 2 ? 1 : fade;
}

// How the output goes on from one kept part to the next.
struct Join
{
    enum class Kind
    {
        butt,      // the render's fades meet
        through,   // the recording plays on
        crossfade, // the recording from cutFrom crossfades into it from resumeAt
    };
    Kind kind = Kind::butt;
    long long cutFrom = 0;
    long long resumeAt = 0;
    long long crossfade = 0;
};

Join joinBetween(const KeptPart& a, const KeptPart& b, const PauseLimit& limit)
{
    const auto pauseStart = std::max(a.end - a.tail, a.start);
    const auto pauseEnd = std::max(std::min(b.start + b.preRoll, b.end), pauseStart);
    const auto pause = pauseEnd - pauseStart;
    auto keep = static_cast<long long>(std::llround(static_cast<double>(pause) * limit.share));
    if (limit.longest >= 0)
        keep = std::min(keep, limit.longest);
    if (keep <= 0)
        return {};
    const auto cut = pause - keep;
    if (cut <= 0)
        return {Join::Kind::through};

    // The cut goes in the middle of the stretch the plug-in cut when it fits there, else in the
    // middle of the pause; the crossfade stays inside the pause and off the render's fades.
    const auto crossfade = std::min(limit.crossfade, keep);
    const auto gap = b.start - a.end;
    auto at = cut <= gap ? a.end + (gap - cut) / 2 : pauseStart + keep / 2;
    const auto lowest = std::max(pauseStart, a.start + gateFade(a));
    const auto highest = std::min(pauseEnd, b.end - gateFade(b)) - cut - crossfade;
    if (lowest > highest)
        return {Join::Kind::through}; // parts too short to cut between: the pause stays whole
    at = std::clamp(at, lowest, highest);
    return {Join::Kind::crossfade, at, at + cut, crossfade};
}

// The pieces of a stretch of the track played without a cut: the render wherever it is the
// recording or its fades are the stretch's own ends, the recording elsewhere.
void addRun(std::vector<Piece>& pieces, const std::vector<KeptPart>& kept, long long from,
            long long to)
{
    auto cursor = from;
    for (const auto& part : kept)
    {
        if (part.end <= from || part.start >= to)
            continue;
        const auto fade = gateFade(part);
        const auto renderFrom = std::max(part.start == from ? part.start : part.start + fade, from);
        const auto renderTo = std::min(part.end == to ? part.end : part.end - fade, to);
        if (renderTo <= renderFrom)
            continue;
        if (renderFrom > cursor)
            pieces.push_back({cursor, renderFrom, Piece::Source::recording});
        pieces.push_back({renderFrom, renderTo, Piece::Source::render});
        cursor = renderTo;
    }
    if (to > cursor)
        pieces.push_back({cursor, to, Piece::Source::recording});
}

} // namespace

std::vector<Piece> closeGaps(const std::vector<KeptPart>& kept, const PauseLimit& limit)
{
    std::vector<Piece> pieces;
    if (kept.empty())
        return pieces;
    auto runFrom = kept.front().start;
    for (size_t i = 1; i < kept.size(); ++i)
    {
        const auto join = joinBetween(kept[i - 1], kept[i], limit);
        if (join.kind == Join::Kind::through)
            continue;
        if (join.kind == Join::Kind::butt)
        {
            addRun(pieces, kept, runFrom, kept[i - 1].end);
            runFrom = kept[i].start;
            continue;
        }
        addRun(pieces, kept, runFrom, join.cutFrom);
        pieces.push_back({join.resumeAt, join.resumeAt + join.crossfade, Piece::Source::crossfade,
                          join.cutFrom});
        runFrom = join.resumeAt + join.crossfade;
    }
    addRun(pieces, kept, runFrom, kept.back().end);
    return pieces;
}

bool closesGaps(const Options& options)
{
    return options.closeGaps || options.maxGapMs.has_value() || options.compressGaps.has_value();
}

PauseLimit pauseLimit(const Options& options, double rate)
{
    PauseLimit limit;
    limit.longest = options.maxGapMs
                        ? std::llround(static_cast<double>(*options.maxGapMs) * 0.001 * rate)
                    : options.compressGaps ? -1
                                           : 0;
    limit.share = static_cast<double>(options.compressGaps.value_or(100.0f)) / 100.0;
    limit.crossfade = std::llround(crossfadeSeconds * rate);
    return limit;
}

std::vector<KeptPart> trimmedParts(const std::vector<vorn::Segment>& segments, long long start,
                                   long long length, const vorn::Controls& controls, double rate)
{
    const auto samples = [rate](float ms)
    { return std::llround(static_cast<double>(ms) * 0.001 * rate); };
    std::vector<KeptPart> parts;
    for (const auto& s : segments)
    {
        const auto from = std::max<long long>(s.start, 0);
        const auto to = std::min<long long>(s.end, length);
        if (to > from)
            parts.push_back({start + from, start + to, samples(controls.fadeMs),
                             samples(controls.preRollMs), samples(controls.tailMs)});
    }
    return parts;
}

long long outputLength(const std::vector<Piece>& pieces)
{
    long long length = 0;
    for (const auto& piece : pieces)
        length += piece.to - piece.from;
    return length;
}

GapCloser::GapCloser(std::vector<Piece> toWrite, PlayUntrimmed recordingPlayer, Write writer)
    : pieces(std::move(toWrite)), playUntrimmed(std::move(recordingPlayer)),
      write(std::move(writer))
{
}

bool GapCloser::writeFrom(const juce::AudioBuffer<float>& buffer, int offset, int count)
{
    // The pointer list is a member so that its storage is reused from block to block.
    pointers.resize(static_cast<size_t>(buffer.getNumChannels()));
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        pointers[static_cast<size_t>(c)] = buffer.getReadPointer(c, offset);
    return write(pointers.data(), count);
}

bool GapCloser::writeRecording(const Piece& piece, long long position, int count, int channels)
{
    // The render has silenced the pauses: the plug-in plays them again, untrimmed.
    recording.setSize(channels, count, false, false, true);
    if (!playUntrimmed(recording, position))
        return false;
    if (piece.source == Piece::Source::crossfade)
    {
        const auto into = position - piece.from;
        outgoing.setSize(channels, count, false, false, true);
        if (!playUntrimmed(outgoing, piece.outgoing + into))
            return false;
        // Equal power: room tone on both sides is unrelated noise, so its level holds.
        const auto length = static_cast<double>(piece.to - piece.from);
        for (int i = 0; i < count; ++i)
        {
            const auto angle = juce::MathConstants<double>::halfPi *
                               (static_cast<double>(into + i) + 0.5) / length;
            const auto in = static_cast<float>(std::sin(angle));
            const auto out = static_cast<float>(std::cos(angle));
            for (int c = 0; c < channels; ++c)
                recording.setSample(
                    c, i, recording.getSample(c, i) * in + outgoing.getSample(c, i) * out);
        }
    }
    return writeFrom(recording, 0, count);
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
            const bool written = piece.source == Piece::Source::render
                                     ? writeFrom(block, static_cast<int>(from - position), count)
                                     : writeRecording(piece, from, count, block.getNumChannels());
            if (!written)
                return false;
        }
        if (piece.to > end)
            break; // goes on in the next block
    }
    return true;
}

} // namespace zrtarrow
