#pragma once

#include "engine/Envelope.h"

#include <cstdint>

namespace vorn
{

// Why a clip has no suggested threshold.
enum class NoSuggestion
{
    none,           // there is a suggestion
    empty,          // the range holds no envelope steps
    digitalSilence, // every sample of the range is (close to) zero
    noQuietStretch, // nothing stays quiet and steady long enough to be the noise floor
    noSound,        // nothing rises clearly above the noise floor
    tooNoisy,       // the sound stands too little above the noise: its soft parts would go
};

// What a clip's envelope says about its levels. All levels are dBFS of 1 ms peaks, as the
// envelope holds them: the noise floor is the level the quiet stretches reach within 50 ms
// (what a peak meter shows over room tone), the sound level the typical peak of the sound.
struct ThresholdSuggestion
{
    NoSuggestion missing = NoSuggestion::empty;
    float noiseFloorDb = 0.0f;  // valid unless missing is empty or digitalSilence
    float soundLevelDb = 0.0f;  // valid when there is a suggestion or it is too noisy
    float thresholdDb = -45.0f; // within -70 ... -10; valid when there is a suggestion

    bool hasSuggestion() const { return missing == NoSuggestion::none; }
    bool hasSoundLevel() const { return hasSuggestion() || missing == NoSuggestion::tooNoisy; }
    // How far the sound stands above the noise floor, in dB; valid with a sound level.
    float marginDb() const { return soundLevelDb - noiseFloorDb; }
};

// Suggests the threshold that keeps the clip's sound and cuts its noise floor, from the
// envelope steps that cover the source samples [startSample, endSample) (a clip's range, not
// the whole source). Pure; any thread; linear in the number of steps plus a sort of one value
// per 50 ms.
ThresholdSuggestion suggestThreshold(const Envelope& envelope, long long startSample,
                                     long long endSample);

// Words for a missing suggestion, for messages ("digital silence", ...); empty when there is one.
const char* describe(NoSuggestion missing);

} // namespace vorn
