/*
 * Renders one clip through the plug-in and writes it with its cut stretches removed or shortened,
 * together with a table that leads from the output back to the recording. The pieces to keep are
 * worked out before a file is opened, because the encoder is given the output length when it is
 * created. Blocks then go from the player through the gap closer to the encoder thread. The first
 * failure ends that loop; the audio is committed once the encoder has finished, and the time map
 * is written after the commit.
 */
#include "ClosedExport.h"

#include "AudioEncoder.h"
#include "EncoderThread.h"
#include "FileIdentity.h"
#include "GapClosing.h"
#include "Interruption.h"
#include "OutputFile.h"
#include "TextFile.h"
#include "TimeMap.h"
#include "TrackGaps.h"
#include "TrackPlayer.h"
#include "platform/FileNameText.h"

namespace zrtarrow
{

vorn::ExportResult exportClosed(Track& track, const Clip& clip, const Options& options,
                                const InputFiles& inputs, vorn::SampleFormat format)
{
    vorn::ExportResult result;
    const auto target =
        vornplatform::childFile(options.outDir, vorn::exportFileName(clip.fileName));
    const auto timeMap = timeMapFileFor(target);
    // checkTargets has looked at the audio path alone, so the time map's own path is compared with
    // the inputs here.
    if (inputs.holds(timeMap))
    {
        result.error =
            "the time map '" + timeMap.getFullPathName() + "' would replace one of the inputs";
        return result;
    }
    result.error = refuseTimeMapName(timeMap);
    if (result.error.isNotEmpty())
        return result;
    const auto pieces =
        closeGaps(keptParts(track, clip, options), pauseLimit(options, clip.sampleRate));
    if (pieces.empty())
    {
        result.error = "Nothing is above the threshold, so there is nothing to export.";
        return result;
    }
    auto output = OutputFile::open(target.getFullPathName(), inputs, result.error);
    if (output == nullptr)
        return result;

    // Declared after output, so the encoder is destroyed before the file whose stream it was
    // given.
    const auto writer = std::make_unique<EncoderThread>(
        AudioEncoder::create(output->getStream(), false, clip.sampleRate, clip.numChannels, format,
                             outputLength(pieces), dithers(options, {clip.storedFormat}, format)),
        clip.numChannels);
    juce::String failure;
    if (!writer->writeHeader())
        failure = output->getFailure();
    {
        TrackPlayer player(track, clip.numChannels, clip.sampleRate);
        // The closer sees each block in order, but can also ask the player for audio at another
        // position through the first callback; the second passes finished samples on to the
        // encoder.
        GapCloser closer(
            pieces,
            [&player](juce::AudioBuffer<float>& block, long long position)
            { return player.play(block, position, true); },
            [&writer](const float* const* samples, int count)
            { return writer->write(samples, count); });
        juce::AudioBuffer<float> block(clip.numChannels, TrackPlayer::blockSize);
        const auto end = clip.start + clip.numSamples;
        if (player.getError().isNotEmpty())
            failure = player.getError();
        for (auto pos = clip.start; pos < end && failure.isEmpty(); pos += TrackPlayer::blockSize)
        {
            if (interruptingSignal() != 0)
                failure = "interrupted";
            const auto n = static_cast<int>(std::min<long long>(TrackPlayer::blockSize, end - pos));
            // The last block may be shorter: with 100 samples left, n is 100. The final argument
            // lets the buffer shrink without a new allocation.
            block.setSize(clip.numChannels, n, false, false, true);
            if (failure.isEmpty() && !player.play(block, pos))
                failure = "could not read every sample of the recording";
            else if (failure.isEmpty() && !closer.take(block, pos))
                failure = output->getFailure();
        }
    }
    // The order matters: finish drains the queued blocks and completes the encoding, and only then
    // is the file size read for the commit.
    if (failure.isEmpty() && (!writer->finish() || !output->commit(writer->getFileSize())))
        failure = output->getFailure();
    if (failure.isEmpty())
    {
        failure = writeTextFile(timeMap, timeMapText(pieces, clip.start, clip.sampleRate));
        // An earlier time map must not stay beside audio it does not describe.
        if (failure.isNotEmpty() && removeStaleTimeMap(timeMap).isNotEmpty())
            failure << "; the time map of an earlier export is still there and no longer matches";
    }
    if (failure.isNotEmpty())
    {
        result.error = "could not write " + output->describe() + ": " + failure;
        return result;
    }
    result.files.add(target.getFullPathName());
    result.clippedSamples = writer->getClippedSamples();
    return result;
}

} // namespace zrtarrow
