#pragma once

#include "platform/ara/host/PcmFileReader.h"

namespace arahost
{

// What the header of a WAV file (RIFF, RF64 or Sony Wave64) says about its samples.
struct WavHeader
{
    bool isWav = false;   // the file starts as one of these does
    juce::String refusal; // why its samples cannot be read, for the user; empty when they can
    PcmFileReader::Layout layout; // numFrames: as many as the file holds, at most those claimed
    double sampleRate = 0.0;
    juce::int64 claimedFrames = 0; // what the header says; -1 when it leaves the length open
};

// Reads the header. A sample size that is not a whole number of bytes is stored in the next
// whole number of bytes, with the valid bits at the top, as the format lays it down.
WavHeader readWavHeader(const juce::File& file);

} // namespace arahost
