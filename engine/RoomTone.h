#pragma once

#include "engine/Envelope.h"
#include "engine/Segment.h"

#include <vector>

namespace vorn
{

// Why a clip has no room tone to fill its cuts with.
enum class NoRoomTone
{
    none,           // there are stretches
    empty,          // the range holds no envelope steps
    digitalSilence, // every sample of the range is (close to) zero
    noQuietStretch, // nothing stays quiet and steady apart from the sound
    tooShort,       // the quiet stretches are all too short or too close to the sound
};

// Where in the source a clip's room tone can be taken from: its quietest steady stretches, away
// from the sound, in source order.
struct RoomToneStretches
{
    NoRoomTone missing = NoRoomTone::empty;
    std::vector<Segment> stretches;

    bool found() const { return missing == NoRoomTone::none; }
    long long totalSamples() const;
};

// Finds the room tone of the source samples [startSample, endSample) (a clip's range) from its
// envelope: at most about 4 s in all, every stretch long enough for a grain and near the noise
// floor throughout. Pure; any thread; linear in the number of steps plus a sort of one value per
// quiet stretch.
RoomToneStretches findRoomToneStretches(const Envelope& envelope, long long startSample,
                                        long long endSample);

// Words for missing room tone, for messages ("digital silence", ...); empty when there is some.
const char* describe(NoRoomTone missing);

// The samples of a clip's room tone, ready to render. Immutable once made, shared as
// std::shared_ptr<const RoomTone>.
class RoomTone
{
public:
    RoomTone() = default;
    // channels: per channel, the samples of the stretches one after another, as many as
    // totalSamples() of the stretches. Anything else, or stretches too short for a grain, makes
    // an empty tone. Analyses the tone for a periodic hum; not for the audio thread.
    RoomTone(double sampleRate, std::vector<Segment> stretches,
             std::vector<std::vector<float>> channels);

    bool empty() const { return channels.empty(); }
    const std::vector<Segment>& sourceStretches() const { return stretches; }

private:
    friend void renderRoomTone(const RoomTone& tone, int channel, float* destination,
                               int numSamples, long long startSample);

    struct Piece
    {
        long long start = 0;       // first sample in channels
        long long usable = 0;      // how many grain starts fit in it
        long long usableStart = 0; // the pieces' usable starts, one after another
        double phase = 0.0;        // where a period of the hum begins, in samples from start
    };

    std::vector<Segment> stretches;
    std::vector<std::vector<float>> channels;
    std::vector<Piece> pieces;
    std::vector<float> fadeIn; // the fade out is it backwards
    long long totalUsable = 0;
    long long grainSamples = 0;
    long long jitterSamples = 0;
    double period = 0.0; // of the hum, in samples; 0 when the tone has none
};

// Writes the room tone for the source positions [startSample, startSample + numSamples) of
// channel (channel modulo the tone's channels): grains at jittered places of the source timeline,
// each from a chosen place of the stretches, joined by equal-power crossfades; a hum keeps its
// phase and its level across them. A sample's value depends only on its source position. Silence
// for an empty tone. Audio-thread safe: no allocation, no lock.
void renderRoomTone(const RoomTone& tone, int channel, float* destination, int numSamples,
                    long long startSample);

} // namespace vorn
