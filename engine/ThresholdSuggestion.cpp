#include "engine/ThresholdSuggestion.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vorn
{
namespace
{

// Below this a step counts as digital silence: it says nothing about the room.
constexpr float silentLevel = 1.0e-6f; // -120 dBFS
constexpr double windowMs = 50.0;
// Quiet stretches are windows within this much of the quietest tenth of the clip.
constexpr float quietSpanDb = 6.0f;
// The noise itself: decays and breaths a little above the floor must not lift the threshold.
constexpr float ceilingSpanDb = 3.0f;
constexpr int minQuietWindows = 4; // 200 ms of steady noise floor
// The loudest windows must stand this far above the floor, or nothing tells sound from it.
constexpr float minContrastDb = 12.0f;
// Speech's soft onsets and decays reach this far below its typical peak: with the noise any
// closer, every threshold above the noise cuts some of them away (measured on real speech).
constexpr float minSafeMarginDb = 22.0f;
constexpr float minThresholdDb = -70.0f;
constexpr float maxThresholdDb = -10.0f;

float toDb(float linear)
{
    return 20.0f * std::log10(linear);
}

// The value below which `share` of the values lie; values is reordered.
float percentile(std::vector<float>& values, double share)
{
    const auto last = static_cast<double>(values.size() - 1);
    const auto index = static_cast<std::size_t>(std::lround(share * last));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(index),
                     values.end());
    return values[index];
}

// Each 50 ms window's peak in dBFS, in order; NaN for a window of digital silence.
std::vector<float> windowPeaksDb(const Envelope& envelope, std::size_t firstStep,
                                 std::size_t endStep)
{
    const double msPerStep = 1000.0 * envelope.samplesPerStep / envelope.sampleRate;
    const auto stepsPerWindow =
        static_cast<std::size_t>(std::max(1L, std::lround(windowMs / msPerStep)));

    std::vector<float> peaks;
    peaks.reserve((endStep - firstStep) / stepsPerWindow + 1);
    for (std::size_t start = firstStep; start < endStep; start += stepsPerWindow)
    {
        const std::size_t end = std::min(endStep, start + stepsPerWindow);
        float peak = 0.0f;
        for (std::size_t k = start; k < end; ++k)
        {
            const float level = envelope.levels[k];
            if (level > peak) // NaN compares false and never raises the peak
                peak = level;
        }
        peaks.push_back(peak >= silentLevel ? toDb(peak) : std::nanf(""));
    }
    return peaks;
}

bool longestRunAtLeast(const std::vector<float>& peaksDb, float limitDb, int minWindows)
{
    int run = 0;
    for (const float db : peaksDb)
    {
        run = db <= limitDb ? run + 1 : 0; // digital silence (NaN) breaks a run
        if (run >= minWindows)
            return true;
    }
    return false;
}

} // namespace

ThresholdSuggestion suggestThreshold(const Envelope& envelope, long long startSample,
                                     long long endSample)
{
    ThresholdSuggestion result;
    if (envelope.samplesPerStep <= 0 || !(envelope.sampleRate > 0.0) || envelope.levels.empty())
        return result;

    const long long length = envelope.numSamples;
    const long long first = std::clamp<long long>(startSample, 0, length);
    const long long end = std::clamp<long long>(endSample, first, length);
    const auto steps = static_cast<long long>(envelope.levels.size());
    const auto firstStep =
        static_cast<std::size_t>(std::min(steps, first / envelope.samplesPerStep));
    const auto endStep = static_cast<std::size_t>(
        std::min(steps, (end + envelope.samplesPerStep - 1) / envelope.samplesPerStep));
    if (endStep <= firstStep)
        return result;

    const std::vector<float> peaksDb = windowPeaksDb(envelope, firstStep, endStep);
    std::vector<float> heard;
    heard.reserve(peaksDb.size());
    for (const float db : peaksDb)
        if (!std::isnan(db))
            heard.push_back(db);
    if (heard.empty())
    {
        result.missing = NoSuggestion::digitalSilence;
        return result;
    }

    const float floorDb = percentile(heard, 0.10);
    const float topDb = percentile(heard, 0.99);
    result.noiseFloorDb = floorDb;
    result.missing = NoSuggestion::noQuietStretch;
    if (topDb - floorDb < minContrastDb ||
        !longestRunAtLeast(peaksDb, floorDb + quietSpanDb, minQuietWindows))
        return result;

    // The level that nearly all quiet windows stay under: breaths and other louder moments in
    // the pauses lie above the quiet span and do not raise it.
    std::vector<float> quiet;
    std::vector<float> loud;
    for (const float db : heard)
    {
        if (db <= floorDb + ceilingSpanDb)
            quiet.push_back(db);
        if (db > floorDb + quietSpanDb)
            loud.push_back(db);
    }
    const float ceilingDb = percentile(quiet, 0.95);

    std::vector<float> sound;
    for (const float db : loud)
        if (db > ceilingDb + minContrastDb / 2)
            sound.push_back(db);
    if (sound.empty())
    {
        result.missing = NoSuggestion::noSound;
        return result;
    }
    const float soundDb = percentile(sound, 0.5);
    result.soundLevelDb = soundDb;
    if (soundDb - floorDb < minSafeMarginDb)
    {
        result.missing = NoSuggestion::tooNoisy;
        return result;
    }

    // A margin over the ceiling keeps the rare higher peak of a long pause from counting as
    // sound; when the sound is within about 30 dB of the noise, the soft onsets and decays
    // speech has lie just above the noise, and the margin shrinks so that they stay.
    const float margin = std::clamp((soundDb - ceilingDb - 28.0f) / 2.0f, 0.5f, 3.0f);
    const float threshold = std::clamp(std::round((ceilingDb + margin) * 10.0f) / 10.0f,
                                       minThresholdDb, maxThresholdDb);

    result.missing = NoSuggestion::none;
    result.thresholdDb = threshold;
    return result;
}

const char* describe(NoSuggestion missing)
{
    switch (missing)
    {
    case NoSuggestion::none:
        return "";
    case NoSuggestion::empty:
        return "the clip is empty";
    case NoSuggestion::digitalSilence:
        return "the clip is digital silence";
    case NoSuggestion::noQuietStretch:
        return "no quiet stretch stands apart from the sound";
    case NoSuggestion::noSound:
        return "nothing rises above the noise floor";
    case NoSuggestion::tooNoisy:
        return "the recording is too noisy to trim safely: a threshold above the noise would cut "
               "soft speech";
    }
    return "";
}

} // namespace vorn
