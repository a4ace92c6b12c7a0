#pragma once

#include "CommandLine.h"

#include "engine/Segment.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <vector>

namespace zrtarrow
{

// A stretch of the input that goes to the output, in input samples [from, to). The kept parts
// come from the plug-in's render as it is; room tone is the input untrimmed, faded in and out
// with the clip's fade.
struct Piece
{
    long long from = 0;
    long long to = 0;
    bool roomTone = false;
};

// The output of a render with its gaps closed: the kept parts (sorted, not overlapping) one
// after another. With maxGap > 0 every gap between two kept parts is played as room tone, the
// middle maxGap samples of it when it is longer; the stretches before the first and after the
// last kept part go in any case.
std::vector<Piece> closeGaps(const std::vector<vorn::Segment>& kept, long long maxGap);

// Whether the options ask for the cut stretches to go.
bool closesGaps(const Options& options);
// --max-gap in samples at the rate; 0 when gaps close entirely.
long long maxGapSamples(const Options& options, double rate);

long long outputLength(const std::vector<Piece>& pieces);

// Where each piece lands: one line per piece of output start, input start and length, in
// seconds, tab-separated, under a header line. inputOffset is subtracted from input positions.
juce::String timeMapText(const std::vector<Piece>& pieces, long long inputOffset, double rate);

// The time map beside an audio file: "talk.wav" has "talk.timemap.tsv".
juce::File timeMapFileFor(const juce::File& audio);

// Writes text to file, replacing an earlier one only once complete. The reason when it could
// not, or empty.
juce::String writeTextFile(const juce::File& file, const juce::String& text);

// Takes the blocks of a render in order and writes the pieces of them, butt-joined. Every piece
// starts and ends inside the plug-in's fades, so that no join can step.
class GapCloser
{
public:
    using Write = std::function<bool(const float* const* channels, int count)>;
    // Fills the block with the track from position on as the plug-in plays it untrimmed.
    using PlayUntrimmed = std::function<bool(juce::AudioBuffer<float>& block, long long position)>;

    GapCloser(std::vector<Piece> pieces, PlayUntrimmed playUntrimmed, long long fadeSamples,
              Write write);

    // A block of the trimmed render that starts at position. False when a write or a reading
    // of room tone failed.
    bool take(const juce::AudioBuffer<float>& block, long long position);

private:
    bool writeFrom(const juce::AudioBuffer<float>& buffer, int offset, int count);

    const std::vector<Piece> pieces;
    const PlayUntrimmed playUntrimmed;
    const long long fadeSamples;
    const Write write;
    size_t next = 0; // the first piece not written in full
    juce::AudioBuffer<float> roomTone;
    std::vector<const float*> pointers;
};

} // namespace zrtarrow
