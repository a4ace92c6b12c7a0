// The track played offline through the plug-in, as one WAV file.
#include "Commands.h"
#include "Summary.h"
#include "Track.h"

#include <juce_audio_formats/juce_audio_formats.h>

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

juce::String checkOutput(const Options& options)
{
    for (const auto& input : options.inputs)
        if (juce::File::getCurrentWorkingDirectory().getChildFile(input) == options.out)
            return "the output '" + options.out.getFileName() + "' is one of the inputs";
    const auto folder = options.out.getParentDirectory();
    if (!folder.isDirectory() || !folder.hasWriteAccess())
        return "cannot write to the folder '" + folder.getFullPathName() + "'";
    return {};
}

} // namespace

int runRender(const Options& options)
{
    if (const auto refused = checkOutput(options); refused.isNotEmpty())
    {
        reportError(refused);
        return 1;
    }
    Progress progress(options.quiet);
    auto track = Track::openAnalysed(options, progress);
    if (track == nullptr)
        return 1;

    auto& processor = track->getProcessor();
    const auto channels = track->getNumOutputChannels();
    const auto set =
        channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(set);
    layout.outputBuses.add(set);
    processor.setBusesLayout(layout);
    OfflinePlayhead playhead(track->getSampleRate());
    processor.setPlayHead(&playhead);
    processor.setNonRealtime(true);
    processor.prepareToPlay(track->getSampleRate(), blockSize);

    // Written beside the target and moved over it only when complete.
    juce::TemporaryFile temporary(options.out);
    bool written = false;
    {
        auto stream = std::make_unique<juce::FileOutputStream>(temporary.getFile());
        std::unique_ptr<juce::AudioFormatWriter> writer;
        if (stream->openedOk())
            writer.reset(juce::WavAudioFormat().createWriterFor(
                stream.get(), track->getSampleRate(),
                juce::AudioChannelSet::canonicalChannelSet(channels), 24, {}, 0));
        if (writer != nullptr)
        {
            stream.release();
            juce::AudioBuffer<float> block(channels, blockSize);
            juce::MidiBuffer midi;
            written = true;
            const auto length = track->getLength();
            for (long long pos = 0; pos < length && written; pos += blockSize)
            {
                const auto n = static_cast<int>(juce::jmin<long long>(blockSize, length - pos));
                block.setSize(channels, n, false, false, true);
                block.clear();
                playhead.position = pos;
                processor.processBlock(block, midi);
                written = writer->writeFromAudioSampleBuffer(block, 0, n);
                if ((pos / blockSize) % 64 == 0)
                    progress.show("rendering " + juce::String(100 * pos / length) + "%");
            }
        }
    }
    processor.releaseResources();
    processor.setPlayHead(nullptr);
    progress.done();

    if (!written || !temporary.overwriteTargetFileWithTemporary())
    {
        reportError("could not write '" + options.out.getFullPathName() + "'");
        return 1;
    }
    printSummary(*track, options);
    if (!options.quiet)
        std::fprintf(stderr, "wrote %s\n", options.out.getFullPathName().toRawUTF8());
    return 0;
}

} // namespace zrtarrow
