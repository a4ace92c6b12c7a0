#pragma once

#include "CommandLine.h"

#include "engine/Controls.h"
#include "engine/Segment.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <vector>

namespace zrtarrow
{

// A kept part of the track, in track samples [start, end), with what its clip's controls say
// about its edges, in samples of its rate.
struct KeptPart
{
    long long start = 0;
    long long end = 0;
    long long fade = 0;    // the plug-in's fade at each edge; 0 when the clip plays untrimmed
    long long preRoll = 0; // kept before its first sound
    long long tail = 0;    // kept after its last sound
};

// How much of each pause between two kept parts stays. A pause runs from the last sound of one
// part to the first sound of the next: the tail, the cut stretch and the pre-roll together.
struct PauseLimit
{
    long long longest = 0;   // in samples; 0: pauses close entirely; negative: no limit
    double share = 1.0;      // of each pause's length, within the longest
    long long crossfade = 0; // where a pause is shortened, in samples
};

// A stretch of the output, from input samples [from, to): the plug-in's render, the recording
// as it is, or the recording crossfaded from where it was cut (outgoing on) into from.
struct Piece
{
    enum class Source
    {
        render,
        recording,
        crossfade
    };
    long long from = 0;
    long long to = 0;
    Source source = Source::render;
    long long outgoing = 0; // crossfade: where the stretch that fades out starts
};

// The output of a render with its gaps closed: the kept parts (sorted, not overlapping) one
// after another, the stretches before the first and after the last left out. Where the limit
// leaves nothing of a pause, the kept parts are butt-joined as the plug-in renders them, each in
// its fades, so their tail and pre-roll stay. Otherwise each pause plays as recorded, and one
// longer than its limit loses its middle, the recording crossfaded across the cut, so that
// room tone goes on through it.
std::vector<Piece> closeGaps(const std::vector<KeptPart>& kept, const PauseLimit& limit);

// Whether the options ask for the cut stretches to go.
bool closesGaps(const Options& options);
// --max-gap and --compress-gaps at the rate; nothing to keep when gaps close entirely.
PauseLimit pauseLimit(const Options& options, double rate);
// The kept parts of a clip the plug-in trims, on the track: its segments (in the clip's
// samples) within the clip, which starts at start and is length long, with its controls' edges.
std::vector<KeptPart> trimmedParts(const std::vector<vorn::Segment>& segments, long long start,
                                   long long length, const vorn::Controls& controls, double rate);

long long outputLength(const std::vector<Piece>& pieces);

// Takes the blocks of a render in order and writes the pieces of them, butt-joined: the
// render's own from the block, the recording played again untrimmed.
class GapCloser
{
public:
    using Write = std::function<bool(const float* const* channels, int count)>;
    // Fills the block with the track from position on as the plug-in plays it untrimmed.
    using PlayUntrimmed = std::function<bool(juce::AudioBuffer<float>& block, long long position)>;

    GapCloser(std::vector<Piece> pieces, PlayUntrimmed playUntrimmed, Write write);

    // A block of the trimmed render that starts at position. False when a write or a reading
    // of the recording failed.
    bool take(const juce::AudioBuffer<float>& block, long long position);

private:
    bool writeFrom(const juce::AudioBuffer<float>& buffer, int offset, int count);
    // count samples of the piece from position on, played again from the recording.
    bool writeRecording(const Piece& piece, long long position, int count, int channels);

    const std::vector<Piece> pieces;
    const PlayUntrimmed playUntrimmed;
    const Write write;
    size_t next = 0; // the first piece not written in full
    juce::AudioBuffer<float> recording, outgoing;
    std::vector<const float*> pointers;
};

} // namespace zrtarrow
