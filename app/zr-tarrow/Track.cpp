/*
 * Sets up a small ARA host session around the plug-in and gets its clips analysed. Track::open
 * lays the inputs end to end, describes them to a host document, binds a processor to it and
 * applies the options to each clip's controls. analyse then lets the plug-in read the audio
 * through InterruptibleAudio and waits, pumping messages, until each clip has segments for its
 * current controls. openAnalysed runs both and decides whether damaged input stops the command.
 * The document, processor and instance belong together and are taken down in a set order.
 */
#include "Track.h"

#include "ClipFiles.h"
#include "ClipLevels.h"
#include "Commands.h"
#include "Interruption.h"

#include "ara/ObjectsByRef.h"
#include "ara/VornDocumentController.h"
#include "platform/FileNameText.h"
#include "platform/ara/host/FileAudioProvider.h"
#include "processor/InProcessEntry.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <unistd.h>

namespace zrtarrow
{

namespace
{

// The host's audio of one file, which stops delivering once the run is interrupted, so that a
// long read ends soon.
class InterruptibleAudio : public arahost::AudioProvider
{
public:
    explicit InterruptibleAudio(std::shared_ptr<arahost::AudioProvider> file)
        : inner(std::move(file))
    {
    }
    int getNumChannels() const override { return inner->getNumChannels(); }
    double getSampleRate() const override { return inner->getSampleRate(); }
    juce::int64 getNumSamples() const override { return inner->getNumSamples(); }
    bool read(float* const* channels, juce::int64 position, int numSamples) override
    {
        // The signal is checked on each call, so a read made in many blocks fails at the next
        // block after an interruption.
        return interruptingSignal() == 0 && inner->read(channels, position, numSamples);
    }

private:
    const std::shared_ptr<arahost::AudioProvider> inner;
};

// A position at one rate as a whole sample at another, rounded up.
long long atRate(long long samples, double from, double to)
{
    // Equal rates skip the floating-point path and stay exact.
    if (from == to)
        return samples;
    // Taking off 1e-9 keeps a tiny rounding error above a whole number from adding a sample. 100
    // samples at 44100 Hz are 108.84 at 48000 Hz, so the result is 109.
    return static_cast<long long>(std::ceil(static_cast<double>(samples) * to / from - 1e-9));
}

// Copies standard input into a temporary file, to be read as often as a file is. The reason
// when it cannot, or empty.
juce::String spoolStandardInput(const juce::File& into)
{
    if (isatty(STDIN_FILENO) != 0)
        return "standard input is a terminal; pipe a recording into it";
    juce::FileOutputStream out(into);
    if (!out.openedOk())
        return "cannot keep standard input in '" + into.getFullPathName() + "'";
    std::vector<char> buffer(1 << 20);
    for (;;)
    {
        // Checked before each read, and a read broken off by a signal comes back here through the
        // EINTR branch, so an interruption ends the copy even while the pipe is idle.
        if (interruptingSignal() != 0)
            return "interrupted";
        const auto got = ::read(STDIN_FILENO, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return "cannot read standard input: " +
                   juce::String(std::strerror(errno)).toLowerCase();
        if (got == 0)
            break;
        if (!out.write(buffer.data(), static_cast<size_t>(got)))
            return "cannot keep standard input in '" + into.getFullPathName() + "'";
    }
    // The last bytes may still be buffered, and a full disk may show only now.
    out.flush();
    return out.getStatus().failed()
               ? "cannot keep standard input in '" + into.getFullPathName() + "'"
               : juce::String();
}

} // namespace

// Works in two passes: the first opens and checks each input and places it on the track, the
// second creates the host objects for all of them. An early return drops the half-built track,
// which is why the destructor has to cope with a missing instance.
std::unique_ptr<Track> Track::open(const Options& options, juce::String& error)
{
    std::unique_ptr<Track> track(new Track());
    std::vector<std::shared_ptr<arahost::AudioProvider>> audio;
    ClipNames names;
    for (const auto& input : options.inputs)
    {
        auto file = vornplatform::childFile(juce::File::getCurrentWorkingDirectory(), input);
        auto baseName = fileBaseName(file);
        if (input == "-")
        {
            // Standard input can be consumed only once, so a second "-" is refused, and so is any
            // "-" for export.
            if (options.command == Command::exportClips || track->standardInput != nullptr)
            {
                error = "standard input ('-') is one input of render or analyse";
                return nullptr;
            }
            // The track owns the temporary file, so the copy lasts as long as the clips that read
            // from it and is deleted with them.
            track->standardInput = std::make_unique<juce::TemporaryFile>();
            file = track->standardInput->getFile();
            baseName = "stdin";
            error = spoolStandardInput(file);
            if (error.isNotEmpty())
                return nullptr;
        }
        std::shared_ptr<arahost::FileAudioProvider> provider = openClipAudio(file, error);
        if (provider == nullptr)
            return nullptr;
        if (provider->getWarning().isNotEmpty())
        {
            reportWarning(provider->getWarning());
            // Remembered here so that openAnalysed can stop later, even if reading the samples
            // turns up nothing further.
            track->shortInputs = true;
        }
        const auto rate = provider->getSampleRate();
        // Only render needs one shared rate. Other commands go on with mixed rates, and positions
        // are then converted clip by clip.
        if (!audio.empty() && rate != track->sampleRate && options.command == Command::render)
        {
            error = quoted(file) + " is at " + juce::String(rate) + " Hz but " +
                    quoted(track->clips.front().file) + " is at " +
                    juce::String(track->sampleRate) +
                    " Hz; the clips of one track must share one sample rate (export writes each "
                    "clip at its own)";
            return nullptr;
        }
        // The first clip sets the track's rate, in which track->length is counted from here on.
        if (audio.empty())
            track->sampleRate = rate;

        Clip clip;
        clip.file = file;
        clip.fromStandardInput = input == "-";
        clip.fileName = names.unique(baseName);
        // Taking the name right after choosing it makes the next clip with the same base name get
        // a different one.
        names.take(clip.fileName);
        clip.name = readableText(clip.fileName);
        // After the previous clip, at a whole sample of this clip's own rate.
        clip.start = atRate(track->length, track->sampleRate, rate);
        clip.sampleRate = rate;
        clip.numSamples = provider->getNumSamples();
        clip.numChannels = provider->getNumChannels();
        clip.storedFormat = storedFormatOf(*provider);
        track->length = atRate(clip.start + clip.numSamples, rate, track->sampleRate);
        track->clips.push_back(clip);
        // files keeps the provider itself, for its problems and failure reasons, while the plug-in
        // gets the interruptible wrapper around the same object. The move on the next line empties
        // provider, so nothing may use it after that.
        track->files.push_back(provider);
        audio.push_back(std::make_shared<InterruptibleAudio>(std::move(provider)));
    }

    // The host's side: a document with the recordings as clips back to back, and the plug-in
    // bound to it, playing them.
    track->document = std::make_unique<arahost::Document>(createARAFactory());
    auto& document = *track->document;
    auto* controller = vornara::controllerOf(document.getControllerRef());
    controller->setPacing({0, 1}); // nothing edits the document while it waits
    // A run plays every clip once: each is read again from its file instead of all of them
    // being held in memory at once.
    controller->setSampleAllocator(nullptr);

    // The objects are created inside one edit cycle, each from the one before: source, then
    // modification, then region. The loop relies on audio[i] belonging to clips[i].
    document.beginEditing();
    for (size_t i = 0; i < track->clips.size(); ++i)
    {
        auto& clip = track->clips[i];
        arahost::SourceOptions sourceOptions;
        sourceOptions.name = clip.name;
        sourceOptions.audio = audio[i];
        clip.source = document.createSource(sourceOptions);

        arahost::ModificationOptions modificationOptions;
        modificationOptions.name = clip.name;
        clip.modification = document.createModification(clip.source, modificationOptions);

        arahost::RegionOptions region;
        region.name = clip.name;
        // The document counts in seconds, so each clip's samples are divided by its own rate, not
        // the track's.
        region.startInPlaybackTime = static_cast<double>(clip.start) / clip.sampleRate;
        region.durationInPlaybackTime = static_cast<double>(clip.numSamples) / clip.sampleRate;
        // Equal durations on both sides mean the clip plays at its natural speed.
        region.durationInModificationTime = region.durationInPlaybackTime;
        clip.region = document.createRegion(clip.modification, region);
    }
    document.endEditing();

    track->processor = std::make_unique<VornProcessor>();
    track->instance = document.bind(vornentry::binding(*track->processor), {true, false, true});
    for (const auto& clip : track->clips)
        track->instance->addToPlaybackRenderer(clip.region);
    // Needs the modifications and the processor to exist, and comes before analyse so that the
    // first segments are already found with the chosen controls.
    track->applyControls(options);
    return track;
}

// Reports the error itself, so a caller that gets null has nothing left to print.
std::unique_ptr<Track> Track::openAnalysed(const Options& options, Progress& progress)
{
    juce::String error;
    auto track = open(options, error);
    if (track == nullptr || !track->analyse(progress, error))
    {
        reportError(error);
        return nullptr;
    }
    // Damage shows only once the samples have been read, so this must follow analyse. The result
    // can be ignored because shortInputs also holds what opening the files found.
    track->reportReadProblems();
    // analyse writes no audio, so it carries on with a short input after the warning, while other
    // commands need --accept-short.
    if (track->hasShortInputs() && options.command != Command::analyse && !options.acceptShort)
    {
        reportError("stopped: an input is damaged or shorter than its header says (above); "
                    "--accept-short writes what could be read, with silence for what could not");
        return nullptr;
    }
    if (options.autoThreshold)
        applySuggestedThresholds(*track);
    warnOfMissingRoomTone(*track);
    return track;
}

Track::~Track()
{
    // A host takes its regions back before it destroys the plug-in instance.
    if (instance != nullptr)
        instance->release();
}

// An option that was not given leaves the clip's control as it was. trimOn is the exception: it is
// set either way, so --no-trim alone decides it.
void Track::applyControls(const Options& options)
{
    for (const auto& clip : clips)
    {
        auto& modification = plugInModification(clip);
        auto c = modification.getControls(); // the saved defaults, as for any new clip
        c.thresholdDb = options.thresholdDb.value_or(c.thresholdDb);
        c.preRollMs = options.preRollMs.value_or(c.preRollMs);
        c.tailMs = options.tailMs.value_or(c.tailMs);
        c.gapMs = options.minSilenceMs.value_or(c.gapMs);
        c.fadeMs = options.fadeMs.value_or(c.fadeMs);
        c.depthDb = options.depthDb.value_or(c.depthDb);
        c.allSilences = options.allSilences.value_or(c.allSilences);
        c.roomTone = options.roomTone.value_or(c.roomTone);
        c.trimOn = !options.noTrim;
        modification.setControls(c);
    }
    if (options.bypass)
        processor->setBypassed(true);
    processor->setListeningToCuts(options.cutsOnly);
}

// Returns once each clip has segments that match its controls, or at the first clip that failed.
// Must run on the message thread, as it dispatches messages while it waits.
bool Track::analyse(Progress& progress, juce::String& error)
{
    // In one edit cycle: the plug-in looks at every source at the end of each.
    document->beginEditing();
    for (const auto& clip : clips)
        document->enableSampleAccess(clip.source, true);
    document->endEditing();

    // One tick starts a read of every clip; then no more reads start, so a read that fails
    // shows as a clip left without an envelope instead of being retried for ever.
    auto* controller = vornara::controllerOf(document->getControllerRef());
    controller->timerCallback();
    controller->setPacing({std::numeric_limits<juce::uint32>::max(), 1});

    for (;;)
    {
        // Checked before the clips are looked at, because an interruption also makes reads fail
        // and would otherwise be reported as an unreadable file.
        if (interruptingSignal() != 0)
        {
            error = "interrupted";
            return false;
        }
        controller->timerCallback();    // segments for the clips read so far
        document->notifyModelUpdates(); // as a host does while it waits
        int ready = 0;
        for (size_t i = 0; i < clips.size(); ++i)
        {
            const auto& clip = clips[i];
            auto& source = plugInSource(clip);
            auto& modification = plugInModification(clip);
            // The order of these tests matters: a missing envelope means failure only once the
            // clip is no longer being read.
            if (*source.reading)
                continue;
            if (source.copyEnvelope() == nullptr)
            {
                const auto why = files[i]->getReadFailure();
                error = "could not read the audio of " + quoted(clip.file) +
                        (why.isNotEmpty() ? ": " + why : juce::String());
                return false;
            }
            // Segments alone are not enough, as they may have been found with earlier controls;
            // the versions agree once the plug-in has seen the present ones.
            if (modification.copySegments() != nullptr &&
                modification.seenControlsVersion == modification.controlsVersion)
                ++ready;
        }
        if (ready == static_cast<int>(clips.size()))
            break;
        progress.show("reading " + juce::String(ready) + " of " +
                      juce::String(static_cast<int>(clips.size())) + " clips");
        // Waits about 5 ms while handling queued messages, so the loop neither spins nor holds up
        // work posted to this thread.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    progress.done();
    return true;
}

// takeProblems hands over what has gathered since the last call, so a later call reports only new
// problems. shortInputs is never cleared here, so hasShortInputs stays true even when a call finds
// nothing.
bool Track::reportReadProblems()
{
    bool any = false;
    for (const auto& file : files)
        for (const auto& problem : file->takeProblems())
        {
            reportWarning(problem);
            any = true;
        }
    shortInputs = shortInputs || any;
    return any;
}

// Starts at 1, so the result is never 0. A mono and a stereo clip give 2.
int Track::getNumOutputChannels() const
{
    int channels = 1;
    for (const auto& clip : clips)
        channels = std::max(channels, clip.numChannels);
    return channels;
}

VornAudioSource& Track::plugInSource(const Clip& clip) const
{
    // Follows the host's reference to the plug-in's own object. The clip must have been through
    // open's second pass, which fills in its references.
    return *vornara::objectOf(document->plugInRef(clip.source));
}

VornAudioModification& Track::plugInModification(const Clip& clip) const
{
    return *vornara::objectOf(document->plugInRef(clip.modification));
}

VornPlaybackRegion& Track::plugInRegion(const Clip& clip) const
{
    return *vornara::objectOf(document->plugInRef(clip.region));
}

void Track::updateSegments()
{
    // Every clip has been read, so one tick finds all their segments.
    vornara::controllerOf(document->getControllerRef())->timerCallback();
}

// Segments may reach past the clip's ends, so each is clipped to it first, and one wholly outside
// adds 0. In a clip of 48000 samples at 48000 Hz, a segment from -480 to 24000 counts 24000
// samples, or 0.5 s. Without segments the result is 0.
double Track::keptSeconds(const Clip& clip) const
{
    const auto segments = plugInModification(clip).copySegments();
    long long kept = 0;
    if (segments != nullptr)
        for (const auto& s : *segments)
            kept += std::max<long long>(0, std::min<long long>(s.end, clip.numSamples) -
                                               std::max<long long>(s.start, 0));
    return static_cast<double>(kept) / clip.sampleRate;
}

} // namespace zrtarrow
