/*
 * Runs a track's processor offline, one block supplied by the caller at a time. The constructor
 * asks for the same channel set on input and output, installs its own playhead and prepares the
 * processor; play() then moves that playhead and has the processor fill a cleared block. The
 * processor belongs to the track, which must outlive the player. The destructor takes the playhead
 * back before it is freed.
 */
#include "TrackPlayer.h"

namespace zrtarrow
{

namespace
{

// Mono and stereo as such, more as discrete channels.
juce::AudioChannelSet channelSetFor(int channels)
{
    if (channels == 1)
        return juce::AudioChannelSet::mono();
    if (channels == 2)
        return juce::AudioChannelSet::stereo();
    return juce::AudioChannelSet::discreteChannels(channels);
}

} // namespace

TrackPlayer::TrackPlayer(Track& track, int channels, double sampleRate)
    : processor(track.getProcessor()), playhead(std::make_unique<OfflinePlayhead>())
{
    playhead->sampleRate = sampleRate;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(channelSetFor(channels));
    layout.outputBuses.add(channelSetFor(channels));
    if (!processor.setBusesLayout(layout))
        error = "the plug-in cannot play " + juce::String(channels) + " channels";
    processor.setPlayHead(playhead.get());
    processor.setNonRealtime(true);
    processor.prepareToPlay(sampleRate, blockSize);
    // The baseline for the player's whole life: play() compares with this count, not with the one
    // after the previous block.
    incompleteBefore = processor.getIncompleteOfflineBlocks();
}

TrackPlayer::~TrackPlayer()
{
    processor.releaseResources();
    processor.setPlayHead(nullptr);
}

bool TrackPlayer::play(juce::AudioBuffer<float>& block, long long position, bool untrimmed)
{
    const bool bypassed = processor.isBypassed();
    if (untrimmed && !bypassed)
        processor.setBypassed(true);
    juce::MidiBuffer midi;
    block.clear();
    playhead->position = position;
    processor.processBlock(block, midi);
    if (untrimmed && !bypassed)
        processor.setBypassed(false);
    return processor.getIncompleteOfflineBlocks() == incompleteBefore;
}

} // namespace zrtarrow
