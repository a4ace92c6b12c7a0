/*
 * Carries out a render or an export in small pieces from a timer on the message thread, so that
 * the window stays responsive. Each tick runs step(), which checks for a reason to refuse, waits
 * until every clip is analysed, and then exports one clip or renders a run of blocks. A render
 * drives the track's own processor offline into a temporary file, so the processor's settings are
 * borrowed until the job ends. Every outcome reached by a step goes through finish(), which stops
 * the timer and reports once; destroying the job earlier cancels it without a report.
 */
#include "TrackJob.h"

#include "../AudioEncoder.h"
#include "../FileIdentity.h"
#include "../OfflinePlayhead.h"
#include "../TextFile.h"
#include "../TimeMap.h"

#include "processor/TrimmedExport.h"
#include "processor/WavWriter.h"

namespace zrtarrow
{

namespace
{

constexpr int blockSize = 4096;
// One piece is 32 * 4096 = 131072 samples, about 2.7 seconds of audio at 48 kHz, between two
// returns to the message loop.
constexpr int blocksPerPiece = 32;

juce::StringArray recordingsOf(const EditTrack& track)
{
    juce::StringArray paths;
    for (const auto& clip : track.getClips())
        paths.add(clip.file.getFullPathName());
    for (const auto& absent : track.getMissing())
        paths.add(absent.clip.file.getFullPathName());
    return paths;
}

} // namespace

// The render's state between pieces; the file replaces the target only once complete.
struct TrackJob::Render
{
    explicit Render(const juce::File& file) : temporary(file) {}

    // Declared before the stream so that it is destroyed after it: the file is closed by the time
    // it is deleted.
    juce::TemporaryFile temporary;
    std::unique_ptr<juce::FileOutputStream> stream;
    std::unique_ptr<vorn::WavWriter> writer;
    std::vector<Piece> pieces; // empty unless the gaps close
    std::unique_ptr<GapCloser> closer;
    OfflinePlayhead playhead;
    juce::AudioPlayHead* hostPlayhead = nullptr;
    juce::AudioBuffer<float> block;
    juce::MidiBuffer midi;
    // The processor's count of incomplete blocks when the render began; any other value later
    // means that samples were missing.
    juce::int64 incompleteBefore = 0;
    long long position = 0;
    bool wasListeningToCuts = false; // the file is the track as exported, whatever is heard
};

TrackJob::TrackJob(EditTrack& editTrack, Kind jobKind, juce::File jobTarget,
                   const Options& jobOptions, std::function<void(bool, juce::String)> done)
    : track(editTrack), kind(jobKind), target(std::move(jobTarget)), options(jobOptions),
      onDone(std::move(done))
{
    startTimer(10);
}

TrackJob::~TrackJob()
{
    stopTimer();
    // Still set only when the job is destroyed in the middle of a render, since finish() resets
    // it. The processor must let go of the playhead here, because that playhead is part of the
    // render about to be destroyed.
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

// Returns true while work remains. The timer ignores the result and relies on finish() to stop it.
bool TrackJob::step()
{
    if (finished)
        return false;
    // Asked again on every step, so a recording that goes missing from the track halfway also ends
    // the job.
    if (const auto refused = refusal(); refused.isNotEmpty())
    {
        finish(false, refused);
        return false;
    }
    if (!analysed())
        return true; // the plug-in is still reading; the bar waits at 0
    if (kind == Kind::exportClips)
        return exportNext();
    if (render == nullptr)
        startRender();
    // startRender() may have failed and called finish(), which leaves render null; renderPiece()
    // must not run then.
    return !finished && renderPiece();
}

juce::String TrackJob::refusal() const
{
    const auto nothing =
        kind == Kind::render ? juce::String("Nothing was rendered") : "Nothing was exported";
    if (!track.getMissing().empty())
    {
        juce::StringArray names;
        for (const auto& absent : track.getMissing())
            names.add("'" + absent.name + "' (" + absent.clip.file.getFullPathName() + ")");
        return nothing + ": the recording of " + names.joinIntoString(", ") +
               (names.size() == 1 ? " is" : " are") +
               " missing. Click the clip on the track to locate it, or remove it.";
    }
    if (track.getClips().empty())
        return "The track has no clips.";
    if (kind == Kind::render)
    {
        const InputFiles recordings(recordingsOf(track));
        // The time map's name is checked even when the gaps stay, because a plain render removes
        // an old map of that name.
        for (const auto& output : {target, timeMapFileFor(target)})
            if (recordings.holds(output))
                return nothing + ": '" + output.getFullPathName() +
                       "' is one of the project's recordings, which a render never replaces. "
                       "Choose another name.";
        if (closesGaps(options))
            if (const auto refused = refuseTimeMapName(timeMapFileFor(target));
                refused.isNotEmpty())
                return nothing + ": " + refused + ".";
    }
    return {};
}

// A clip without segments is still being read; the job waits for all of them before it starts.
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
    const auto rate = track.getSampleRate();
    auto length = track.getLength();
    if (closesGaps(options))
    {
        render->pieces = closeGaps(track.keptParts(), pauseLimit(options, rate));
        // The length has to be known before the writer is made, so the pieces are worked out ahead
        // of any audio.
        length = outputLength(render->pieces);
        // The closer gets its extra audio through playUntrimmed() and writes through the second
        // function. Both look up render when called, so the writer may be created after the
        // closer, but it must exist before the first take().
        render->closer = std::make_unique<GapCloser>(
            render->pieces,
            [this](juce::AudioBuffer<float>& b, long long at) { return playUntrimmed(b, at); },
            [this](const float* const* samples, int count)
            { return render->writer->write(samples, count); });
    }
    render->stream = std::make_unique<juce::FileOutputStream>(render->temporary.getFile());
    render->writer = std::make_unique<vorn::WavWriter>(*render->stream, rate, channels,
                                                       vorn::SampleFormat::int24, length);
    if (!render->stream->openedOk() || !render->writer->writeHeader())
    {
        finish(false, "Cannot write '" + target.getFileName() + "'.");
        return;
    }
    // The old value is kept before it is changed, as is the host's playhead below, for finish()
    // and the destructor to put back.
    render->wasListeningToCuts = processor.isListeningToCuts();
    processor.setListeningToCuts(false);
    render->hostPlayhead = processor.getPlayHead();
    render->playhead.sampleRate = rate;
    processor.setPlayHead(&render->playhead);
    processor.setNonRealtime(true);
    // Layout, rate and block size are set before prepareToPlay(), which allocates for them.
    processor.setPlayConfigDetails(channels, channels, rate, blockSize);
    processor.prepareToPlay(rate, blockSize);
    render->block.setSize(channels, blockSize);
    // Taken as a baseline so that incomplete blocks of earlier renders are not held against this
    // one.
    render->incompleteBefore = processor.getIncompleteOfflineBlocks();
}

// Plays a stretch of the track with the processor bypassed, for the closer, and returns false if
// samples were missing. It runs in the middle of renderPiece() and moves the shared playhead
// without putting it back; that works because renderPiece() sets the position before every block.
bool TrackJob::playUntrimmed(juce::AudioBuffer<float>& block, long long position)
{
    auto& processor = track.getProcessor();
    const bool bypassed = processor.isBypassed();
    processor.setBypassed(true);
    block.clear();
    render->playhead.position = position;
    processor.processBlock(block, render->midi);
    processor.setBypassed(bypassed);
    return processor.getIncompleteOfflineBlocks() == render->incompleteBefore;
}

bool TrackJob::renderPiece()
{
    auto& processor = track.getProcessor();
    const auto length = track.getLength();
    for (int b = 0; b < blocksPerPiece && render->position < length; ++b)
    {
        const auto n =
            static_cast<int>(juce::jmin<long long>(blockSize, length - render->position));
        // The last block is shorter: 10000 samples go as 4096, 4096 and 1808. The final argument
        // keeps the memory already allocated, so resizing costs nothing.
        render->block.setSize(render->block.getNumChannels(), n, false, false, true);
        render->block.clear();
        render->playhead.position = render->position;
        processor.processBlock(render->block, render->midi);
        if (processor.getIncompleteOfflineBlocks() != render->incompleteBefore)
        {
            // finish() has destroyed the render, so the method must return at once, here and after
            // the other calls.
            finish(false, "Could not read every sample of the recordings; nothing was written.");
            return false;
        }
        const auto wrote = render->closer != nullptr
                               ? render->closer->take(render->block, render->position)
                               : render->writer->write(render->block.getArrayOfReadPointers(), n);
        if (!wrote)
        {
            finish(false, "Cannot write '" + target.getFileName() + "'; nothing was replaced.");
            return false;
        }
        // Counts samples of the track, not of the file, so progress and the end of the loop are
        // the same whether or not gaps are closed.
        render->position += n;
    }
    progress = static_cast<double>(render->position) / static_cast<double>(length);
    if (render->position < length)
        return true;

    const auto complete = render->writer->finish() && render->stream->getStatus().wasOk();
    // Closed before the move, so that everything is written out and the file is no longer open
    // when it replaces the target.
    render->stream.reset();
    if (!complete || !render->temporary.overwriteTargetFileWithTemporary())
    {
        finish(false, "Cannot write '" + target.getFileName() + "'; nothing was replaced.");
        return false;
    }
    const auto timeMap = timeMapFileFor(target);
    if (render->closer == nullptr)
    {
        // An earlier time map must not stay beside audio it does not describe.
        if (const auto error = removeStaleTimeMap(timeMap); error.isNotEmpty())
        {
            finish(false, "The track was rendered to " + target.getFullPathName() + ", but " +
                              error + ".");
            return false;
        }
        finish(true, "The track was rendered to " + target.getFullPathName() + ".");
        return false;
    }
    // Written only once the audio is in place. A failure here is therefore reported as one
    // although the target has already been replaced, and the message says so.
    if (auto error = writeTextFile(timeMap, timeMapText(render->pieces, 0, track.getSampleRate()));
        error.isNotEmpty())
    {
        // After a failed write an older map may still be there, describing other audio; it is
        // removed, or the user is told of it.
        if (removeStaleTimeMap(timeMap).isNotEmpty())
            error << "; the time map of an earlier render is still there and no longer matches";
        finish(false,
               "The track was rendered to " + target.getFullPathName() + ", but " + error + ".");
        return false;
    }
    finish(true, "The track was rendered to " + target.getFullPathName() +
                     ", its gaps closed; where each part came from is in " + timeMap.getFileName() +
                     ".");
    return false;
}

// Exports one clip per step. When a later clip fails, the files of the earlier ones stay in the
// folder.
bool TrackJob::exportNext()
{
    const auto count = static_cast<int>(track.getClips().size());
    const auto& clip = track.getClips()[static_cast<size_t>(nextClip)];
    const auto file = target.getChildFile(vorn::exportFileName(clip.name));
    // Checked for each clip, because the file's name comes from the clip's name.
    if (InputFiles(recordingsOf(track)).holds(file))
    {
        finish(false, "Not exported: '" + file.getFullPathName() +
                          "' is one of the project's recordings. Choose another folder.");
        return false;
    }
    const auto format = chooseFormat(options, {clip.storedFormat}, false);
    const auto shown = track.getShown();
    track.show(nextClip); // the plug-in exports the clip it shows
    const auto result = track.getProcessor().exportCurrentTo(target, format);
    // Put back before the error is looked at, so the user's view returns either way.
    track.show(shown);
    if (result.error.isNotEmpty())
    {
        finish(false, result.error);
        return false;
    }
    written.addArray(result.files);
    // Advances to the next clip as well: after the first of 4 clips the bar stands at 0.25.
    progress = static_cast<double>(++nextClip) / count;
    if (nextClip < count)
        return true;
    finish(true, juce::String(count) + " clips were exported to " + target.getFullPathName() +
                     ":\n" + written.joinIntoString("\n"));
    return false;
}

void TrackJob::finish(bool ok, const juce::String& message)
{
    // Set before the callback runs, so a further step() does nothing.
    finished = true;
    stopTimer();
    if (render != nullptr)
    {
        // The stream closes first, then the processor drops the render's playhead, and only then
        // is the render destroyed, along with a temporary file that was never moved.
        render->stream.reset();
        track.getProcessor().releaseResources();
        track.getProcessor().setPlayHead(render->hostPlayhead);
        track.getProcessor().setListeningToCuts(render->wasListeningToCuts);
        render.reset();
    }
    // Comes last, so that the callback finds the processor released and the render gone.
    if (onDone)
        onDone(ok, message);
}

} // namespace zrtarrow
