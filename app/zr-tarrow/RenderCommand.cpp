// The track played offline through the plug-in, as one WAV file.
#include "Commands.h"
#include "Interruption.h"
#include "OutputFile.h"
#include "Summary.h"
#include "Track.h"

#include "processor/WavWriter.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace zrtarrow
{

namespace
{

constexpr int blockSize = 4096;

// The transport of an offline bounce: always playing, at the position the host sets.
class OfflinePlayhead : public juce::AudioPlayHead
{
public:
    explicit OfflinePlayhead(double rate) : sampleRate(rate) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setTimeInSamples(position);
        info.setTimeInSeconds(static_cast<double>(position) / sampleRate);
        info.setIsPlaying(true);
        return info;
    }

    long long position = 0;

private:
    double sampleRate;
};

// Every channel of the widest clip: mono and stereo as such, more as discrete channels.
juce::AudioChannelSet channelSetFor(int channels)
{
    if (channels == 1)
        return juce::AudioChannelSet::mono();
    if (channels == 2)
        return juce::AudioChannelSet::stereo();
    return juce::AudioChannelSet::discreteChannels(channels);
}

// Plays the track through the processor into the writer, block by block. The reason when it
// could not, or empty.
juce::String renderTrack(Track& track, vorn::WavWriter& writer, const OutputFile& output,
                         Progress& progress)
{
    auto& processor = track.getProcessor();
    const auto channels = track.getNumOutputChannels();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(channelSetFor(channels));
    layout.outputBuses.add(channelSetFor(channels));
    if (!processor.setBusesLayout(layout))
        return "the plug-in cannot play " + juce::String(channels) + " channels";
    OfflinePlayhead playhead(track.getSampleRate());
    processor.setPlayHead(&playhead);
    processor.setNonRealtime(true);
    processor.prepareToPlay(track.getSampleRate(), blockSize);
    const auto incompleteBefore = processor.getIncompleteOfflineBlocks();

    juce::String failure;
    juce::AudioBuffer<float> block(channels, blockSize);
    juce::MidiBuffer midi;
    const auto length = track.getLength();
    for (juce::int64 pos = 0; pos < length && failure.isEmpty(); pos += blockSize)
    {
        if (interruptingSignal() != 0)
        {
            failure = "interrupted";
            break;
        }
        const auto n = static_cast<int>(juce::jmin<juce::int64>(blockSize, length - pos));
        block.setSize(channels, n, false, false, true);
        block.clear();
        playhead.position = pos;
        processor.processBlock(block, midi);
        if (processor.getIncompleteOfflineBlocks() != incompleteBefore)
            failure = "could not read every sample of the recordings";
        else if (!writer.write(block.getArrayOfReadPointers(), n))
            failure = output.getFailure();
        if ((pos / blockSize) % 64 == 0)
            progress.show("rendering " + juce::String(100 * pos / length) + "%");
    }
    processor.releaseResources();
    processor.setPlayHead(nullptr);
    progress.done();
    return failure;
}

} // namespace

int runRender(const Options& options)
{
    // The output is opened first, so a refused or unwritable one is known before any work.
    juce::String refused;
    auto output = OutputFile::open(options.out, options.inputs, refused);
    if (output == nullptr)
    {
        reportError(refused);
        return 1;
    }
    Progress progress(options.quiet);
    auto track = Track::openAnalysed(options, progress);
    if (track == nullptr)
        return 1;

    vorn::WavWriter writer(
        output->getStream(), track->getSampleRate(), track->getNumOutputChannels(),
        options.floatOutput ? vorn::SampleFormat::float32 : vorn::SampleFormat::int24,
        track->getLength());
    auto failure = writer.writeHeader() ? renderTrack(*track, writer, *output, progress)
                                        : output->getFailure();
    if (failure.isEmpty() && (!writer.finish() || !output->commit(writer.getFileSize())))
        failure = output->getFailure();
    if (failure.isNotEmpty())
    {
        if (interruptingSignal() == 0)
            reportError("could not write " + output->describe() + ": " + failure +
                        (output->isStandardOutput() ? "" : "; nothing was replaced"));
        return 1;
    }

    if (writer.getClippedSamples() > 0)
        reportWarning(juce::String(writer.getClippedSamples()) +
                      " samples beyond full scale were clipped; --float keeps them");
    printSummary(*track, options, output->isStandardOutput() ? stderr : stdout);
    if (!options.quiet)
        std::fprintf(stderr, "wrote %s\n", output->describe().toRawUTF8());
    return 0;
}

} // namespace zrtarrow
