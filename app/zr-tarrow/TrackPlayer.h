#pragma once

#include "OfflinePlayhead.h"
#include "Track.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace zrtarrow
{

// The track played offline through the plug-in, a block at a time at any position, the way a
// host bounces it. Message thread.
class TrackPlayer
{
public:
    static constexpr int blockSize = 4096;

    // Prepares the plug-in to play channels at the rate; getError() says when it cannot.
    TrackPlayer(Track& track, int channels, double sampleRate);
    ~TrackPlayer();

    const juce::String& getError() const { return error; }

    // Fills the block (at most blockSize long) with the track from position on. untrimmed plays
    // the clips as the plug-in does when bypassed. False when a clip could not be read in full.
    bool play(juce::AudioBuffer<float>& block, long long position, bool untrimmed = false);

private:
    VornProcessor& processor;
    std::unique_ptr<OfflinePlayhead> playhead;
    juce::int64 incompleteBefore = 0;
    juce::String error;
};

} // namespace zrtarrow
