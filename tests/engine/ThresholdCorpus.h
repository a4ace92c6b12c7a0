#pragma once

// Generated clips with known sound and known pauses, to judge a threshold by what it keeps and
// cuts. Plain C++, seeded, no framework.

#include "engine/Envelope.h"
#include "engine/Segment.h"

#include <cstdint>
#include <string>
#include <vector>

namespace corpus
{

enum class Noise
{
    white,
    pink,
    hum50,
    hum60,
    roomWithBreaths,
};

const char* nameOf(Noise noise);

struct ClipRecipe
{
    Noise noise = Noise::white;
    float floorDb = -60.0f; // the noise's typical 50 ms peak, dBFS
    float soundDb = -18.0f; // the bursts' peak, dBFS
    int channels = 1;
    double sampleRate = 48000.0;
    double seconds = 12.0;
    uint32_t seed = 1;
};

// Stretches of source samples, [start, end).
using Stretches = std::vector<vorn::Segment>;

struct Clip
{
    std::vector<std::vector<float>> channels;
    Stretches sound; // where a burst stands above the noise floor
    Stretches gaps;  // between the bursts, and before the first and after the last
};

// Speech-like bursts (soft onsets and decays, syllable modulation) over the given noise.
Clip makeClip(const ClipRecipe& recipe);

// One peak per millisecond over all channels, as the analysis builds it.
vorn::Envelope envelopeOf(const std::vector<std::vector<float>>& channels, double sampleRate);

// Pauses of real recordings joined with known gaps over noise of a known level.
Clip joinWithGaps(const std::vector<std::vector<float>>& pieces, double sampleRate,
                  double gapSeconds, float floorDb, uint32_t seed);

struct Outcome
{
    double soundKept = 0.0; // share of the sound's samples inside a kept segment
    double gapsCut = 0.0;   // share of long enough gaps with a cut in them
    int gapsCounted = 0;
};

// Judges kept segments against the clip's truth. A gap counts once it is long enough for the
// controls to cut at all (min silence plus tail plus pre-roll).
Outcome judge(const Clip& clip, const std::vector<vorn::Segment>& kept, long long shortestCuttable,
              long long shortestCut);

} // namespace corpus
