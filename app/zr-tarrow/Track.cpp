#include "Track.h"

#include "Commands.h"
#include "Interruption.h"

#include "ara/VornDocumentController.h"
#include "platform/ara/host/FileAudioProvider.h"
#include "processor/TrimmedExport.h"

#include <algorithm>
#include <limits>

namespace zrtarrow
{

namespace
{

constexpr int maxChannels = 8;

juce::String quoted(const juce::File& file)
{
    return "'" + file.getFileName() + "'";
}

// Why a file cannot be a clip, or an empty text when it can.
juce::String checkReadable(const juce::File& file)
{
    if (file.isDirectory())
        return "cannot read " + quoted(file) + ": it is a folder";
    if (!file.existsAsFile())
        return "cannot read " + quoted(file) + ": no such file";
    if (!juce::FileInputStream(file).openedOk())
        return "cannot read " + quoted(file) + ": permission denied or unreadable";
    return {};
}

// The file's name without its extension, as text: bytes that are not UTF-8 (a name from an
// older system) each become a replacement character instead of garbling what follows. Taken
// byte by byte, as the framework's own string functions misstep on such bytes.
juce::String readableName(const juce::File& file)
{
    const std::string path = file.getFullPathName().toStdString();
    const auto nameStart = path.find_last_of('/') + 1; // npos + 1 is 0
    auto nameEnd = path.find_last_of('.');
    if (nameEnd == std::string::npos || nameEnd <= nameStart)
        nameEnd = path.size();

    juce::String readable;
    for (size_t i = nameStart; i < nameEnd;)
    {
        const auto lead = static_cast<unsigned char>(path[i]);
        const size_t length = lead < 0x80           ? 1
                              : (lead >> 5) == 0x06 ? 2
                              : (lead >> 4) == 0x0e ? 3
                              : (lead >> 3) == 0x1e ? 4
                                                    : 0;
        bool valid = length > 0 && i + length <= nameEnd;
        for (size_t k = 1; valid && k < length; ++k)
            valid = (static_cast<unsigned char>(path[i + k]) & 0xc0) == 0x80;
        if (valid)
            readable += juce::String::fromUTF8(path.data() + i, static_cast<int>(length));
        else
            readable += juce::String::charToString(0xfffd);
        i += valid ? length : 1;
    }
    return readable;
}

// The clip name for a file, with a number when another clip already has it, so that every
// clip has a name, and an export, of its own.
juce::String uniqueName(const juce::String& name, const std::vector<Clip>& clips)
{
    const auto taken = [&](const juce::String& candidate)
    {
        for (const auto& clip : clips)
            if (vorn::exportFileName(clip.name) == vorn::exportFileName(candidate))
                return true;
        return false;
    };
    auto candidate = name;
    for (int number = 2; taken(candidate); ++number)
        candidate = name + " " + juce::String(number);
    return candidate;
}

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
        return interruptingSignal() == 0 && inner->read(channels, position, numSamples);
    }

private:
    const std::shared_ptr<arahost::AudioProvider> inner;
};

} // namespace

std::unique_ptr<Track> Track::open(const Options& options, juce::String& error)
{
    std::unique_ptr<Track> track(new Track());
    std::vector<std::shared_ptr<arahost::AudioProvider>> audio;
    for (const auto& input : options.inputs)
    {
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile(input);
        error = checkReadable(file);
        if (error.isNotEmpty())
            return nullptr;
        std::shared_ptr<arahost::FileAudioProvider> provider =
            arahost::FileAudioProvider::open(file);
        if (provider == nullptr)
        {
            error =
                quoted(file) + " is not audio in a format zr-tarrow reads (WAV, AIFF, FLAC, Ogg)";
            return nullptr;
        }
        if (provider->getNumChannels() > maxChannels)
        {
            error = quoted(file) + " has " + juce::String(provider->getNumChannels()) +
                    " channels; at most " + juce::String(maxChannels) + " are played";
            return nullptr;
        }
        if (provider->getNumSamples() <= 0)
        {
            error = quoted(file) + " holds no audio";
            return nullptr;
        }
        if (provider->getWarning().isNotEmpty())
            reportWarning(provider->getWarning());
        if (!audio.empty() && provider->getSampleRate() != track->sampleRate)
        {
            error = quoted(file) + " is at " + juce::String(provider->getSampleRate()) +
                    " Hz but " + quoted(track->clips.front().file) + " is at " +
                    juce::String(track->sampleRate) + " Hz; all clips must share one sample rate";
            return nullptr;
        }
        track->sampleRate = provider->getSampleRate();

        Clip clip;
        clip.file = file;
        clip.name = uniqueName(readableName(file), track->clips);
        clip.start = track->length;
        clip.numSamples = provider->getNumSamples();
        clip.numChannels = provider->getNumChannels();
        track->length += clip.numSamples;
        track->clips.push_back(clip);
        audio.push_back(std::make_shared<InterruptibleAudio>(std::move(provider)));
    }

    // The host's side: a document with the recordings as clips back to back, and the plug-in
    // bound to it, playing them.
    track->document = std::make_unique<arahost::Document>(createARAFactory());
    auto& document = *track->document;
    auto* controller = document.getSpecialisation<vornara::VornDocumentController>();
    controller->setPacing({0, 1}); // nothing edits the document while it waits
    // A run plays every clip once: each is read again from its file instead of all of them
    // being held in memory at once.
    controller->setSampleAllocator(nullptr);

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
        region.startInPlaybackTime = static_cast<double>(clip.start) / track->sampleRate;
        region.durationInPlaybackTime = static_cast<double>(clip.numSamples) / track->sampleRate;
        region.durationInModificationTime = region.durationInPlaybackTime;
        clip.region = document.createRegion(clip.modification, region);
    }
    document.endEditing();

    track->processor = std::make_unique<VornProcessor>();
    track->instance = document.bind(*track->processor, {true, false, true});
    for (const auto& clip : track->clips)
        track->instance->addToPlaybackRenderer(clip.region);
    track->applyControls(options);
    return track;
}

std::unique_ptr<Track> Track::openAnalysed(const Options& options, Progress& progress)
{
    juce::String error;
    auto track = open(options, error);
    if (track == nullptr || !track->analyse(progress, error))
    {
        reportError(error);
        return nullptr;
    }
    return track;
}

Track::~Track() = default;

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
        c.allSilences = options.allSilences.value_or(c.allSilences);
        c.trimOn = !options.noTrim;
        modification.setControls(c);
    }
    if (options.bypass)
        processor->setBypassed(true);
}

bool Track::analyse(Progress& progress, juce::String& error)
{
    for (const auto& clip : clips)
        document->enableSampleAccess(clip.source, true);

    // One tick starts a read of every clip; then no more reads start, so a read that fails
    // shows as a clip left without an envelope instead of being retried for ever.
    auto* controller = document->getSpecialisation<vornara::VornDocumentController>();
    controller->timerCallback();
    controller->setPacing({std::numeric_limits<juce::uint32>::max(), 1});

    for (;;)
    {
        if (interruptingSignal() != 0)
        {
            error = "interrupted";
            return false;
        }
        controller->timerCallback(); // segments for the clips read so far
        int ready = 0;
        for (const auto& clip : clips)
        {
            auto& source = plugInSource(clip);
            auto& modification = plugInModification(clip);
            if (*source.reading)
                continue;
            if (source.copyEnvelope() == nullptr)
            {
                error = "could not read the audio of " + quoted(clip.file);
                return false;
            }
            if (modification.copySegments() != nullptr &&
                modification.seenControlsVersion == modification.controlsVersion)
                ++ready;
        }
        if (ready == static_cast<int>(clips.size()))
            break;
        progress.show("reading " + juce::String(ready) + " of " +
                      juce::String(static_cast<int>(clips.size())) + " clips");
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    progress.done();
    return true;
}

int Track::getNumOutputChannels() const
{
    int channels = 1;
    for (const auto& clip : clips)
        channels = std::max(channels, clip.numChannels);
    return channels;
}

VornAudioSource& Track::plugInSource(const Clip& clip) const
{
    return *document->plugInSource<VornAudioSource>(clip.source);
}

VornAudioModification& Track::plugInModification(const Clip& clip) const
{
    return *document->plugInModification<VornAudioModification>(clip.modification);
}

double Track::keptSeconds(const Clip& clip) const
{
    const auto segments = plugInModification(clip).copySegments();
    long long kept = 0;
    if (segments != nullptr)
        for (const auto& s : *segments)
            kept += std::max<long long>(0, std::min<long long>(s.end, clip.numSamples) -
                                               std::max<long long>(s.start, 0));
    return static_cast<double>(kept) / sampleRate;
}

} // namespace zrtarrow
