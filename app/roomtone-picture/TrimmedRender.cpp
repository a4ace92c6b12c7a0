/*
 * Opens a recording as an analysed track, copies the kept segments of its first clip, then plays
 * the track from sample 0, block by block, into one buffer. Each failure sets error and returns at
 * once, so the audio may be empty or only partly filled when error is set.
 */
#include "app/roomtone-picture/TrimmedRender.h"

#include "app/zr-tarrow/Track.h"
#include "app/zr-tarrow/TrackPlayer.h"

#include <limits>

TrimmedRender renderTrimmed(const juce::File& recording, bool roomTone)
{
    TrimmedRender result;
    zrtarrow::Options options;
    options.command = zrtarrow::Command::render;
    options.inputs.add(recording.getFullPathName());
    options.quiet = true;
    options.thresholdDb = -40.0f;
    options.allSilences = true;
    options.roomTone = roomTone;
    zrtarrow::Progress progress(true);
    // Says on standard error why it cannot, as zr-tarrow does.
    auto track = zrtarrow::Track::openAnalysed(options, progress);
    if (track == nullptr)
    {
        result.error = "could not trim " + recording.getFullPathName();
        return result;
    }
    const auto& clip = track->getClips().front();
    // The picture would show silent cuts twice.
    if (roomTone && track->plugInSource(clip).copyRoomTone() == nullptr)
    {
        result.error = recording.getFullPathName() + " has no room tone to show";
        return result;
    }
    const auto length = track->getLength();
    // AudioBuffer counts its samples in int, so the length is checked before it is cast for
    // setSize below.
    if (length > std::numeric_limits<int>::max())
    {
        result.error = recording.getFullPathName() + " is too long to draw";
        return result;
    }
    // Without a list kept stays empty, and peakColumns then sorts every column as cut.
    if (const auto segments = track->plugInModification(clip).copySegments())
        result.kept = *segments;

    const auto channels = track->getNumOutputChannels();
    zrtarrow::TrackPlayer player(*track, channels, track->getSampleRate());
    if (player.getError().isNotEmpty())
    {
        result.error = player.getError();
        return result;
    }
    result.audio.setSize(channels, static_cast<int>(length));
    constexpr auto blockSize = zrtarrow::TrackPlayer::blockSize;
    juce::AudioBuffer<float> block(channels, blockSize);
    for (int pos = 0; pos < result.audio.getNumSamples(); pos += blockSize)
    {
        const auto n = std::min(blockSize, result.audio.getNumSamples() - pos);
        // Shrinks the block for a shorter last stretch; the final true keeps the memory already
        // allocated, so no pass allocates again.
        block.setSize(channels, n, false, false, true);
        // pos is the block's first sample in the track, and the blocks follow each other without
        // gaps.
        if (!player.play(block, pos))
        {
            result.error = "could not read every sample of " + recording.getFullPathName();
            return result;
        }
        for (int channel = 0; channel < channels; ++channel)
            result.audio.copyFrom(channel, pos, block, channel, 0, n);
    }
    return result;
}
