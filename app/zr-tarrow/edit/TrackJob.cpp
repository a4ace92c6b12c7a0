#include "TrackJob.h"

#include "../OfflinePlayhead.h"

#include "processor/WavWriter.h"

namespace zrtarrow
{

namespace
{

constexpr int blockSize = 4096;
constexpr int blocksPerPiece = 32;

} // namespace

// The render's state between pieces; the file replaces the target only once complete.
struct TrackJob::Render
{
    explicit Render(const juce::File& file) : temporary(file) {}

    juce::TemporaryFile temporary;
    std::unique_ptr<juce::FileOutputStream> stream;
    std::unique_ptr<vorn::WavWriter> writer;
    OfflinePlayhead playhead;
    juce::AudioPlayHead* hostPlayhead = nullptr;
    juce::AudioBuffer<float> block;
    juce::MidiBuffer midi;
    juce::int64 incompleteBefore = 0;
    long long position = 0;
    bool wasListeningToCuts = false; // the file is the track as exported, whatever is heard
};

TrackJob::TrackJob(EditTrack& editTrack, Kind jobKind, juce::File jobTarget,
                   std::function<void(bool, juce::String)> done)
    : track(editTrack), kind(jobKind), target(std::move(jobTarget)), onDone(std::move(done))
{
    startTimer(10);
}

TrackJob::~TrackJob()
{
    stopTimer();
    if (render != nullptr)
    {
        track.getProcessor().releaseResources();
        track.getProcessor().setPlayHead(render->hostPlayhead);
        track.getProcessor().setListeningToCuts(render->wasListeningToCuts);
    }
}

void TrackJob::timerCallback()
{
    step();
}

bool TrackJob::step()
{
    if (finished)
        return false;
    if (track.getClips().empty())
    {
        finish(false, "The track has no clips.");
        return false;
    }
    if (!analysed())
        return true; // the plug-in is still reading; the bar waits at 0
    if (kind == Kind::exportClips)
        return exportNext();
    if (render == nullptr)
        startRender();
    return !finished && renderPiece();
}

bool TrackJob::analysed() const
{
    for (int i = 0; i < static_cast<int>(track.getClips().size()); ++i)
        if (track.getSegments(i) == nullptr)
            return false;
    return true;
}

void TrackJob::startRender()
{
    render = std::make_unique<Render>(target);
    auto& processor = track.getProcessor();
    const auto channels = track.getNumOutputChannels();
    render->stream = std::make_unique<juce::FileOutputStream>(render->temporary.getFile());
    render->writer =
        std::make_unique<vorn::WavWriter>(*render->stream, track.getSampleRate(), channels,
                                          vorn::SampleFormat::int24, track.getLength());
    if (!render->stream->openedOk() || !render->writer->writeHeader())
    {
        finish(false, "Cannot write '" + target.getFileName() + "'.");
        return;
    }
    render->wasListeningToCuts = processor.isListeningToCuts();
    processor.setListeningToCuts(false);
    render->hostPlayhead = processor.getPlayHead();
    render->playhead.sampleRate = track.getSampleRate();
    processor.setPlayHead(&render->playhead);
    processor.setNonRealtime(true);
    processor.setPlayConfigDetails(channels, channels, track.getSampleRate(), blockSize);
    processor.prepareToPlay(track.getSampleRate(), blockSize);
    render->block.setSize(channels, blockSize);
    render->incompleteBefore = processor.getIncompleteOfflineBlocks();
}

bool TrackJob::renderPiece()
{
    auto& processor = track.getProcessor();
    const auto length = track.getLength();
    for (int b = 0; b < blocksPerPiece && render->position < length; ++b)
    {
        const auto n =
            static_cast<int>(juce::jmin<long long>(blockSize, length - render->position));
        render->block.setSize(render->block.getNumChannels(), n, false, false, true);
        render->block.clear();
        render->playhead.position = render->position;
        processor.processBlock(render->block, render->midi);
        if (processor.getIncompleteOfflineBlocks() != render->incompleteBefore)
        {
            finish(false, "Could not read every sample of the recordings; nothing was written.");
            return false;
        }
        if (!render->writer->write(render->block.getArrayOfReadPointers(), n))
        {
            finish(false, "Cannot write '" + target.getFileName() + "'; nothing was replaced.");
            return false;
        }
        render->position += n;
    }
    progress = static_cast<double>(render->position) / static_cast<double>(length);
    if (render->position < length)
        return true;

    const auto complete = render->writer->finish() && render->stream->getStatus().wasOk();
    render->stream.reset();
    if (!complete || !render->temporary.overwriteTargetFileWithTemporary())
        finish(false, "Cannot write '" + target.getFileName() + "'; nothing was replaced.");
    else
        finish(true, "The track was rendered to " + target.getFullPathName() + ".");
    return false;
}

bool TrackJob::exportNext()
{
    const auto count = static_cast<int>(track.getClips().size());
    const auto selected = track.getSelected();
    track.select(nextClip); // the plug-in exports the clip it shows
    const auto result = track.getProcessor().exportCurrentTo(target);
    track.select(selected);
    if (result.error.isNotEmpty())
    {
        finish(false, result.error);
        return false;
    }
    written.addArray(result.files);
    progress = static_cast<double>(++nextClip) / count;
    if (nextClip < count)
        return true;
    finish(true, juce::String(count) + " clips were exported to " + target.getFullPathName() +
                     ":\n" + written.joinIntoString("\n"));
    return false;
}

void TrackJob::finish(bool ok, const juce::String& message)
{
    finished = true;
    stopTimer();
    if (render != nullptr)
    {
        render->stream.reset();
        track.getProcessor().releaseResources();
        track.getProcessor().setPlayHead(render->hostPlayhead);
        track.getProcessor().setListeningToCuts(render->wasListeningToCuts);
        render.reset();
    }
    if (onDone)
        onDone(ok, message);
}

} // namespace zrtarrow
