// What each clip's noise floor says: its suggested threshold, applied or reported.
#include "ClipLevels.h"

#include "Commands.h"

#include <cmath>

namespace zrtarrow
{

namespace
{

vorn::ThresholdSuggestion suggestionOf(const Track& track, const Clip& clip)
{
    // Every clip is analysed by now; an empty one stands for a clip that could not be.
    return track.plugInRegion(clip).suggestion.value_or(vorn::ThresholdSuggestion{});
}

// For any other reason a suggestion is missing, the floor is still reported.
bool hasNoiseFloor(const vorn::ThresholdSuggestion& s)
{
    return s.missing != vorn::NoSuggestion::empty &&
           s.missing != vorn::NoSuggestion::digitalSilence;
}

juce::String decibels(float db)
{
    return juce::String::formatted("%.1f dB", static_cast<double>(db));
}

// Rounds to one decimal for JSON: -60.24 becomes -602.4, then -602, then -60.2. Widening to double
// first keeps the float's stray digits out of the output.
juce::var tenths(float db)
{
    return std::round(static_cast<double>(db) * 10.0) / 10.0;
}

} // namespace

// Changes the threshold in a copy of the clip's controls and sets the whole copy back, so the
// other controls keep their values.
void applySuggestedThresholds(Track& track)
{
    for (const auto& clip : track.getClips())
    {
        auto& modification = track.plugInModification(clip);
        auto controls = modification.getControls();
        const auto suggestion = suggestionOf(track, clip);
        if (!suggestion.hasSuggestion())
        {
            // The margin needs a sound level to measure from, so the warning leaves it out when
            // there is none.
            const auto margin =
                suggestion.hasSoundLevel()
                    ? ", the sound " + decibels(suggestion.marginDb()) + " above the noise floor"
                    : juce::String();
            reportWarning("'" + clip.name + "' has no suggested threshold (" +
                          vorn::describe(suggestion.missing) + margin + "); it keeps " +
                          juce::String::formatted("%g", static_cast<double>(controls.thresholdDb)) +
                          " dB");
            continue;
        }
        controls.thresholdDb = suggestion.thresholdDb;
        modification.setControls(controls);
    }
    // Done once, after the last clip has its controls, so callers need not do it themselves.
    track.updateSegments();
}

// Clips that do not ask for room tone are passed over. The setting belongs to the clip's
// modification but the tone to its source, where a null copy means there is none.
void warnOfMissingRoomTone(const Track& track)
{
    for (const auto& clip : track.getClips())
    {
        if (!track.plugInModification(clip).roomTone)
            continue;
        auto& source = track.plugInSource(clip);
        if (source.copyRoomTone() == nullptr)
            reportWarning("'" + clip.name + "' has no room tone to fill its cuts with (" +
                          vorn::describe(source.copyRoomToneMissing()) + "); they stay silent");
    }
}

// Each part appears only when it was measured, so a line can go from the floor straight to the
// reason: "take: noise floor -60.2 dB, no suggested threshold (...)".
void printClipLevels(const Track& track, std::FILE* destination)
{
    for (const auto& clip : track.getClips())
    {
        const auto s = suggestionOf(track, clip);
        juce::String line = clip.name + ": ";
        if (hasNoiseFloor(s))
            line << "noise floor " << decibels(s.noiseFloorDb) << ", ";
        if (s.hasSoundLevel())
            line << "sound " << decibels(s.soundLevelDb) << ", margin " << decibels(s.marginDb())
                 << ", ";
        if (s.hasSuggestion())
            line << "suggested threshold " << decibels(s.thresholdDb);
        else
            line << "no suggested threshold (" << vorn::describe(s.missing) << ")";
        // The line goes through "%s" because a clip's name may itself hold a percent sign.
        std::fprintf(destination, "%s\n", line.toRawUTF8());
    }
}

void addClipLevels(const Track& track, const Clip& clip, juce::DynamicObject& object)
{
    const auto s = suggestionOf(track, clip);
    // All five properties are set in every case, with an empty var, which JSON writes as null, for
    // a missing value. Readers can thus rely on the keys being there, and exactly one of
    // suggestedThresholdDb and noSuggestion is null.
    object.setProperty("noiseFloorDb", hasNoiseFloor(s) ? tenths(s.noiseFloorDb) : juce::var());
    object.setProperty("soundLevelDb", s.hasSoundLevel() ? tenths(s.soundLevelDb) : juce::var());
    object.setProperty("marginDb", s.hasSoundLevel() ? tenths(s.marginDb()) : juce::var());
    object.setProperty("suggestedThresholdDb",
                       s.hasSuggestion() ? tenths(s.thresholdDb) : juce::var());
    object.setProperty("noSuggestion", s.hasSuggestion()
                                           ? juce::var()
                                           : juce::var(juce::String(vorn::describe(s.missing))));
}

} // namespace zrtarrow
