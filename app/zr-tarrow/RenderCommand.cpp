// The track played offline through the plug-in, as one WAV file.
#include "AudioEncoder.h"
#include "Commands.h"
#include "EncoderThread.h"
#include "FileIdentity.h"
#include "GapClosing.h"
#include "Interruption.h"
#include "OutputFile.h"
#include "Summary.h"
#include "TextFile.h"
#include "TimeMap.h"
#include "Track.h"
#include "TrackGaps.h"
#include "TrackPlayer.h"
#include "platform/FileNameText.h"

#include <functional>

namespace zrtarrow
{

namespace
{

// Plays the track through the processor block by block and hands each block to the sink. The
// reason when it could not, or empty.
juce::String
renderTrack(Track& track, TrackPlayer& player,
            const std::function<bool(const juce::AudioBuffer<float>&, long long)>& sink,
            const OutputFile& output, Progress& progress)
{
    if (player.getError().isNotEmpty())
        return player.getError();
    const auto channels = track.getNumOutputChannels();
    const auto blockSize = TrackPlayer::blockSize;
    juce::String failure;
    juce::AudioBuffer<float> block(channels, blockSize);
    const auto length = track.getLength();
    for (juce::int64 pos = 0; pos < length && failure.isEmpty(); pos += blockSize)
    {
        if (interruptingSignal() != 0)
        {
            failure = "interrupted";
            break;
        }
        // The last block holds only what is left: with blocks of 512, a track of 1000 samples ends
        // in one of 488.
        const auto n = static_cast<int>(juce::jmin<juce::int64>(blockSize, length - pos));
        // The size changes within the memory already allocated, and the old content is not kept,
        // as the player fills the block anew.
        block.setSize(channels, n, false, false, true);
        if (!player.play(block, pos))
            failure = "could not read every sample of the recordings";
        else if (!sink(block, pos))
            failure = output.getFailure();
        // Shown on one block in 64. pos is the block's start and stays below length, so the figure
        // ends at 99 at most.
        if ((pos / blockSize) % 64 == 0)
            progress.show("rendering " + juce::String(100 * pos / length) + "%");
    }
    progress.done();
    return failure;
}

} // namespace

int runRender(const Options& options)
{
    // The output is opened first, so a refused or unwritable one is known before any work.
    juce::String refused;
    const InputFiles inputs(options.inputs);
    auto output = OutputFile::open(options.out, inputs, refused);
    const bool closing = closesGaps(options);
    // Beside the output, written when gaps close and removed when they do not.
    const auto timeMap = output != nullptr && !output->isStandardOutput()
                             ? timeMapFileFor(vornplatform::childFile(
                                   juce::File::getCurrentWorkingDirectory(), options.out))
                             : juce::File();
    // The time map is written only after the audio is in place, so a clash with an input has to be
    // found here. Without an output timeMap is empty, and the reason from open stays as it was.
    if (closing && timeMap != juce::File() && inputs.holds(timeMap))
        refused =
            "the time map '" + timeMap.getFullPathName() + "' would replace one of the inputs";
    if (closing && timeMap != juce::File() && refused.isEmpty())
        refused = refuseTimeMapName(timeMap);
    const bool flac = output != nullptr && !output->isStandardOutput() && isFlacName(options.out);
    if (output != nullptr && refused.isEmpty())
        refused = refuseFormat(options, flac);
    if (refused.isNotEmpty())
    {
        reportError(refused);
        return 1;
    }
    Progress progress(options.quiet);
    auto track = Track::openAnalysed(options, progress);
    if (track == nullptr)
        return 1;

    std::vector<Piece> pieces;
    if (closing)
    {
        // The parts of all clips go into one list, because closeGaps works on neighbours: the
        // pause between the last part of one clip and the first of the next is limited like one
        // inside a clip.
        std::vector<KeptPart> kept;
        for (const auto& clip : track->getClips())
            for (const auto& part : keptParts(*track, clip, options))
                kept.push_back(part);
        pieces = closeGaps(kept, pauseLimit(options, track->getSampleRate()));
    }
    const auto channels = track->getNumOutputChannels();
    std::vector<std::optional<vorn::SampleFormat>> storedFormats;
    for (const auto& clip : track->getClips())
        storedFormats.push_back(clip.storedFormat);
    const auto format = chooseFormat(options, storedFormats, flac);
    // The encoder is given the length before the first sample. With gaps closed it is the sum of
    // the pieces: 0 to 1000 and 5000 to 6000 make 2000, however long the track is.
    const auto writer = std::make_unique<EncoderThread>(
        AudioEncoder::create(output->getStream(), flac, track->getSampleRate(), channels, format,
                             closing ? outputLength(pieces) : track->getLength(),
                             dithers(options, storedFormats, format)),
        channels);
    juce::String failure;
    {
        TrackPlayer player(*track, channels, track->getSampleRate());
        // The closer gets its own copy of pieces, as the time map is made from them later. It
        // replays pauses through the same player that renders the track, so untrimmed reads at
        // other positions fall between the render's blocks.
        GapCloser closer(
            pieces,
            [&player](juce::AudioBuffer<float>& block, long long position)
            { return player.play(block, position, true); },
            [&writer](const float* const* samples, int count)
            { return writer->write(samples, count); });
        const auto sink = [&](const juce::AudioBuffer<float>& block, long long position)
        {
            if (closing)
                return closer.take(block, position);
            return writer->write(block.getArrayOfReadPointers(), block.getNumSamples());
        };
        // The header has to be out before any samples, so the track is not played if writing it
        // fails.
        failure = writer->writeHeader() ? renderTrack(*track, player, sink, *output, progress)
                                        : output->getFailure();
    }
    // The problems are reported before acceptShort is looked at, so the user hears of them even
    // when a short result is accepted.
    if (failure.isEmpty() && track->reportReadProblems() && !options.acceptShort)
        failure = "an input was damaged where it was read again (above); --accept-short writes "
                  "what could be read";
    // The order matters: finish completes the encoding, and only then is the file size the one
    // commit should check against. A failure in either leaves the output uncommitted, and its
    // temporary goes when output is destroyed.
    if (failure.isEmpty() && (!writer->finish() || !output->commit(writer->getFileSize())))
        failure = output->getFailure();
    if (failure.isNotEmpty())
    {
        // An interrupted run prints no error here: main ends the process by the same signal once
        // this function has returned and its output is cleaned up.
        if (interruptingSignal() == 0)
            reportError("could not write " + output->describe() + ": " + failure +
                        (output->isStandardOutput() ? "" : "; nothing was replaced"));
        return 1;
    }
    // The inputs are asked again because the refusal above covers only closing runs. Without this,
    // a run that keeps its gaps could remove an input that has the time map's name.
    if (timeMap != juce::File() && !inputs.holds(timeMap))
    {
        auto error = closing
                         ? writeTextFile(timeMap, timeMapText(pieces, 0, track->getSampleRate()))
                         : removeStaleTimeMap(timeMap);
        // The audio has already been replaced at this point, so the run returns 1 although its
        // main output is complete.
        if (error.isNotEmpty())
        {
            // An earlier time map must not stay beside audio it does not describe.
            if (closing && removeStaleTimeMap(timeMap).isNotEmpty())
                error << "; the time map of an earlier run is still there and no longer matches";
            reportError(error);
            return 1;
        }
    }

    if (writer->getClippedSamples() > 0)
        reportWarning(juce::String(writer->getClippedSamples()) +
                      " samples beyond full scale were clipped; --float keeps them");
    // When the audio itself goes to standard output, the summary moves to standard error so as not
    // to mix with it.
    printSummary(*track, options, output->isStandardOutput() ? stderr : stdout);
    if (!options.quiet)
        std::fprintf(stderr, "wrote %s\n", output->describe().toRawUTF8());
    return 0;
}

} // namespace zrtarrow
