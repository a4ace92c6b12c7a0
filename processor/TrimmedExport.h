#pragma once

#include "engine/RoomTone.h"
#include "engine/Segment.h"
#include "processor/WavWriter.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <vector>

namespace vorn
{

// Everything the export needs to know about one clip. Positions are source samples.
struct ExportInput
{
    double sampleRate = 0.0; // Hz, the source's and the file's
    int numChannels = 0;     // the source's and the file's
    long long regionStart = 0;
    long long regionEnd = 0;       // one past the clip's last sample
    std::vector<Segment> segments; // kept segments of the whole source
    float fadeMs = 5.0f;
    float depthDb = -61.0f; // the cut parts' level; off: silent
    // The cut parts' room tone, in the depth's place; null: none (silent when roomTone is set).
    bool roomTone = false;
    std::shared_ptr<const RoomTone> roomToneSamples;
    double playbackStart = -1.0; // the clip's start on the timeline, seconds
    juce::String name = "vorn";  // base of the file name
    juce::File folder;
    SampleFormat format = SampleFormat::int24;
    bool dither = false; // TPDF dither where the format is 16-bit (Dither.h)
    // Fills count samples per channel from a source position; false on failure.
    std::function<bool(float* const*, long long, int)> read;
    // Asked between chunks; true ends the export with nothing written. None: never.
    std::function<bool()> stop;
};

struct ExportResult
{
    juce::StringArray files; // the written file's full path on success
    double seconds = 0.0;    // the clip's length
    double playbackStart = -1.0;
    long long clippedSamples = 0; // samples beyond full scale, clipped in an integer format
    juce::String error;           // empty on success, else the message for the user
};

// Writes the clip, gated exactly as playback gates it, as a WAV (24-bit unless asked otherwise)
// as long as the clip.
// The file only replaces an earlier one of the same name once it is complete. Message thread.
ExportResult exportVorns(const ExportInput& input);

// The file name for a clip: the name without characters files cannot hold, trimmed, "vorn" when
// nothing is left, followed by " vorn.wav".
juce::String exportFileName(const juce::String& clipName);

} // namespace vorn
