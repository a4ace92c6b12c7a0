/*
 * Generates takes with known bursts, presents them to plug-in instances as one ARA model, and
 * drives each track's instance block by block. AraSession's constructor creates the document
 * controller, builds the model inside a single edit, binds the instances and then prepares them,
 * stopping with a text in problem at the first failure, so callers check getProblem() before using
 * a track. The plug-in's reads come back through AudioAccess to Recording::read, while
 * AraTrack::playInto moves the transport and runs processBlock. Recordings and plug-ins are held
 * by pointer or reference and must outlive the session.
 */
#pragma once

// A DAW's ARA document around instances of the built VST3, through JUCE's ARA hosting: the
// host's recordings, their sample access, and tracks that each have an instance of their own,
// all bound to the one document.
#include "tests/hosts/Vst3Loading.h"

#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <vector>

namespace vorntest
{

constexpr double araRate = 48000.0;
// Both the size given to prepareToPlay and the step of playInto, so no block is larger than the
// instance was prepared for.
constexpr int araBlockSize = 512; // not zr-tarrow's, so block boundaries fall elsewhere

// Speech-like takes: bursts of noise or tone peaking at -20 dBFS, with room tone far below the
// default threshold around them. Room tone rather than digital silence, so that a cut shows as
// samples turned to zero.
struct Burst
{
    double seconds;
    double toneHz; // 0: noise
};

// The atomic member makes this type neither copyable nor movable, which suits its use: its address
// serves as the map key for its source and as the host reference the plug-in hands back.
struct Recording
{
    Recording(juce::String nameIn, int channels, std::initializer_list<Burst> bursts,
              double gapSeconds, int extraSamples, unsigned seed)
        : name(std::move(nameIn))
    {
        // The layout is gap, burst, gap, burst, gap, then the extra samples. With bursts of 0.3 s
        // and 0.45 s, a gap of 1 s and 37 extra samples, the length is 48037 + 62400 + 69600 =
        // 180037, which leaves 325 samples in the last block of 512.
        const auto gap = juce::roundToInt(gapSeconds * araRate);
        int length = gap + extraSamples;
        for (const auto& b : bursts)
            length += juce::roundToInt(b.seconds * araRate) + gap;
        audio.setSize(channels, length);

        // The seed makes a take repeatable from run to run. The samples also depend on the order
        // of the draws, so moving or adding a call to unit() changes the take.
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        // Room tone is laid over the full length first, at most 0.0005 or about -66 dBFS, and the
        // bursts then overwrite their own stretch instead of being mixed in. Each channel draws
        // its own noise, so the channels differ.
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < length; ++i)
                audio.setSample(c, i, 0.0005f * unit(random));
        int at = gap;
        for (const auto& b : bursts)
        {
            const auto n = juce::roundToInt(b.seconds * araRate);
            // The loop variable refers to the list's own element, so comparing addresses finds the
            // first burst without a counter. With no bursts, firstBurst stays empty.
            if (bursts.begin() == &b)
                firstBurst = {at, at + n};
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < n; ++i)
                {
                    // The phase restarts at zero for each burst, and adding the channel number as
                    // radians makes the channels of a tone differ, so swapped or merged channels
                    // show up in a comparison.
                    const auto phase =
                        2.0 * juce::MathConstants<double>::pi * b.toneHz * i / araRate;
                    audio.setSample(c, at + i,
                                    b.toneHz > 0.0 ? 0.1f * static_cast<float>(std::sin(phase + c))
                                                   : 0.1f * unit(random));
                }
            at += n + gap;
        }
    }

    int length() const { return audio.getNumSamples(); }

    // The host's sample access, from any thread: silence and false outside the recording.
    template <typename Sample>
    bool read(Sample* const* buffers, juce::int64 position, juce::int64 count) const
    {
        // A request counts as a whole: if any part lies outside, all of it is silence. In a take
        // of 180037 samples, asking for 100 from 180000 gives 100 zeros and false, not 37 samples
        // and a padded rest. The caller supplies one buffer for each channel of the recording.
        const bool inside = position >= 0 && count >= 0 && position + count <= length();
        for (int c = 0; c < audio.getNumChannels(); ++c)
            for (juce::int64 i = 0; i < count; ++i)
                buffers[c][i] =
                    inside ? static_cast<Sample>(audio.getSample(c, static_cast<int>(position + i)))
                           : Sample(0);
        if (inside)
        {
            // Raises the mark to the furthest end read so far. A failed exchange reloads furthest,
            // so a thread overtaken by one that read further leaves the loop without lowering the
            // mark. It doesn't show that everything before it was read.
            auto furthest = readUpTo.load();
            while (furthest < position + count &&
                   !readUpTo.compare_exchange_weak(furthest, position + count))
            {
            }
        }
        return inside;
    }

    const juce::String name;
    // Read from other threads without a lock, so the samples must not change once a session uses
    // the recording.
    juce::AudioBuffer<float> audio;
    // Half-open, in samples from the start of the recording.
    juce::Range<int> firstBurst;
    // Mutable because read() is const yet records its progress here.
    mutable std::atomic<juce::int64> readUpTo{0}; // for the report when analysis never ends
};

// The host's references to its model objects are the addresses of its own.
template <typename HostRef> HostRef hostRef(const void* object)
{
    return juce::ARAHostModel::ConversionFunctions<const void*, HostRef>::toHostRef(object);
}

// Hands out a small Reader for each request, whose address is the reference the plug-in passes
// back on reads and on destruction. The lock guards only the map of readers, since creation and
// destruction may come from different threads.
class AudioAccess : public ARA::Host::AudioAccessControllerInterface
{
public:
    ARA::ARAAudioReaderHostRef createAudioReaderForSource(ARA::ARAAudioSourceHostRef source,
                                                          bool use64BitSamples) noexcept override
    {
        auto reader =
            std::make_unique<Reader>(Reader{SourceRef::fromHostRef(source), use64BitSamples});
        // Taken before the reader is moved into the map, after which the local pointer is null.
        // The Reader itself stays where it is on the heap, so the reference remains good until
        // destroyAudioReader.
        const auto ref = ReaderRef::toHostRef(reader.get());
        const std::lock_guard<std::mutex> lock(mutex);
        readers.emplace(reader.get(), std::move(reader));
        return ref;
    }

    bool readAudioSamples(ARA::ARAAudioReaderHostRef ref, ARA::ARASamplePosition position,
                          ARA::ARASampleCount count, void* const buffers[]) noexcept override
    {
        // The plug-in keeps a reader alive while it reads, so no lock is needed to use it.
        const auto& reader = *ReaderRef::fromHostRef(ref);
        // The buffers arrive untyped, and their sample type was settled when the reader was
        // created. Casting to the other type would write elements of the wrong size.
        if (reader.doubles)
            return reader.recording->read(reinterpret_cast<double* const*>(buffers), position,
                                          count);
        return reader.recording->read(reinterpret_cast<float* const*>(buffers), position, count);
    }

    void destroyAudioReader(ARA::ARAAudioReaderHostRef ref) noexcept override
    {
        const std::lock_guard<std::mutex> lock(mutex);
        readers.erase(ReaderRef::fromHostRef(ref));
    }

private:
    using SourceRef =
        juce::ARAHostModel::ConversionFunctions<const Recording*, ARA::ARAAudioSourceHostRef>;
    struct Reader
    {
        const Recording* recording;
        bool doubles;
    };
    using ReaderRef = juce::ARAHostModel::ConversionFunctions<Reader*, ARA::ARAAudioReaderHostRef>;

    std::mutex mutex;
    // Owns the readers, keyed by address so that a reference finds its entry. Readers the plug-in
    // hasn't destroyed are freed with this object.
    std::map<Reader*, std::unique_ptr<Reader>> readers;
};

// Nothing here stores or restores a document.
class NoArchives : public ARA::Host::ArchivingControllerInterface
{
public:
    // A size of zero, together with the refused reads and writes below, makes an attempt to
    // archive fail instead of appearing to succeed.
    ARA::ARASize getArchiveSize(ARA::ARAArchiveReaderHostRef) noexcept override { return 0; }
    bool readBytesFromArchive(ARA::ARAArchiveReaderHostRef, ARA::ARASize, ARA::ARASize,
                              ARA::ARAByte[]) noexcept override
    {
        return false;
    }
    bool writeBytesToArchive(ARA::ARAArchiveWriterHostRef, ARA::ARASize, ARA::ARASize,
                             const ARA::ARAByte[]) noexcept override
    {
        return false;
    }
    void notifyDocumentArchivingProgress(float) noexcept override {}
    void notifyDocumentUnarchivingProgress(float) noexcept override {}
    ARA::ARAPersistentID getDocumentArchiveID(ARA::ARAArchiveReaderHostRef) noexcept override
    {
        return nullptr;
    }
};

// A track's transport, written by the thread that plays the track.
class Transport : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        // The sample and second times come from two separate loads of position. They agree because
        // playInto stores it before processBlock and not again until that call has returned.
        PositionInfo info;
        info.setTimeInSamples(position);
        info.setTimeInSeconds(static_cast<double>(position) / araRate);
        info.setIsPlaying(true);
        return info;
    }

    std::atomic<juce::int64> position{0};
};

// One track: its recordings as clips one after another from time 0, each a region of a
// modification of its own, all played by the track's own plug-in instance, in stereo, offline
// (a bounce, as zr-tarrow plays it).
class AraTrack
{
public:
    juce::int64 getLength() const { return length; }
    juce::int64 startOf(size_t clip) const { return starts[clip]; }
    const std::vector<const Recording*>& getRecordings() const { return recordings; }

    // What a DAW feeds the effect: the track's own audio, the clips untrimmed.
    juce::AudioBuffer<float> untrimmed() const
    {
        juce::AudioBuffer<float> track(2, static_cast<int>(length));
        for (size_t i = 0; i < recordings.size(); ++i)
        {
            // A mono recording fills both track channels: for c = 1, jmin(1, 0) picks channel 0.
            // Of a recording wider than stereo, only the first two channels are used.
            const auto& audio = recordings[i]->audio;
            for (int c = 0; c < 2; ++c)
                track.copyFrom(c, static_cast<int>(starts[i]), audio,
                               juce::jmin(c, audio.getNumChannels() - 1), 0, audio.getNumSamples());
        }
        return track;
    }

    // Plays [from, from + out's length) of the track through the plug-in in blocks, the track's
    // audio as input, on the calling thread. Allocates nothing itself: block holds 2 channels of
    // at least araBlockSize samples.
    void playInto(const juce::AudioBuffer<float>& input, juce::int64 from,
                  juce::AudioBuffer<float>& out, juce::AudioBuffer<float>& block,
                  juce::MidiBuffer& midi)
    {
        const auto n = out.getNumSamples();
        for (int done = 0; done < n; done += araBlockSize)
        {
            // The last block may be short: 1200 samples play as 512, 512 and 176. The input must
            // reach from + n, as nothing here pads it.
            const auto count = juce::jmin(araBlockSize, n - done);
            juce::AudioBuffer<float> view(block.getArrayOfWritePointers(), 2, count);
            // The view borrows block's memory, and processBlock overwrites it with its output, so
            // the input has to be copied in anew for each block.
            for (int c = 0; c < 2; ++c)
                view.copyFrom(c, 0, input, c, static_cast<int>(from) + done, count);
            // Set before processBlock, because the instance asks the transport where it is while
            // processing.
            transport.position = from + done;
            plugin.processBlock(view, midi);
            for (int c = 0; c < 2; ++c)
                out.copyFrom(c, done, view, c, 0, count);
        }
    }

    // For callers that may allocate: makes the scratch block and MIDI buffer afresh and returns
    // the output.
    juce::AudioBuffer<float> play(const juce::AudioBuffer<float>& input, juce::int64 from, int n)
    {
        juce::AudioBuffer<float> out(2, n), block(2, araBlockSize);
        juce::MidiBuffer midi;
        playInto(input, from, out, block, midi);
        return out;
    }

private:
    friend class AraSession;

    // Members are destroyed in reverse order, so the region goes before the modification it was
    // made from. Keep the declarations in this order.
    struct Clip
    {
        std::unique_ptr<juce::ARAHostModel::AudioModification> modification;
        std::unique_ptr<juce::ARAHostModel::PlaybackRegion> region;
    };

    AraTrack(juce::AudioPluginInstance& pluginIn, std::vector<const Recording*> recordingsIn)
        : plugin(pluginIn), recordings(std::move(recordingsIn))
    {
    }

    juce::AudioPluginInstance& plugin;
    const std::vector<const Recording*> recordings;
    Transport transport;
    std::unique_ptr<juce::ARAHostModel::RegionSequence> sequence;
    std::vector<Clip> clips;
    // Empty until bind() succeeds in getting the instance's interface, so the destructor tests it
    // before removing regions.
    std::optional<juce::ARAHostModel::PlaybackRendererInterface> renderer;
    // Tells the destructor whether releaseResources is due, as the session may have failed before
    // this track was prepared.
    bool prepared = false;
    std::vector<juce::int64> starts;
    juce::int64 length = 0;
};

// The document: a source for each recording, however many tracks play it, and the tracks, each
// with its instance bound as the track's playback renderer. The regions reach the renderers
// before the instances are prepared, as ARA 2 hosts do. Message thread.
class AraSession
{
public:
    // plugins[i] plays trackRecordings[i]; the plugins outlive the session.
    AraSession(const std::vector<juce::AudioPluginInstance*>& plugins,
               const std::vector<std::vector<const Recording*>>& trackRecordings)
    {
        // The result is checked straight after the call, so this relies on the callback having run
        // by then. It writes to a local by reference and must not run later. plugins must not be
        // empty.
        juce::ARAFactoryWrapper factory;
        juce::createARAFactoryAsync(*plugins.front(), [&factory](juce::ARAFactoryWrapper f)
                                    { factory = std::move(f); });
        if (factory.get() == nullptr)
        {
            problem = "the plug-in offers no ARA factory";
            return;
        }
        // Copied out now, since the wrapper is moved into the document controller next.
        factoryID = factory.get()->factoryID;
        document = juce::ARAHostDocumentController::create(std::move(factory), "Track test",
                                                           std::make_unique<AudioAccess>(),
                                                           std::make_unique<NoArchives>());
        if (document == nullptr)
        {
            problem = "the ARA factory made no document controller";
            return;
        }
        // There must be a plug-in for each entry of trackRecordings. Tracks live on the heap
        // because their addresses are given away, as host references and, through the transport,
        // as play heads. The constructor is private, which rules out make_unique.
        for (size_t t = 0; t < trackRecordings.size(); ++t)
            tracks.push_back(
                std::unique_ptr<AraTrack>(new AraTrack(*plugins[t], trackRecordings[t])));
        // The edit closes when buildDocument returns, before the first bind. Binding and preparing
        // are separate loops, so no instance is prepared until all are bound. An early return
        // leaves a partly built session that the destructor can still take down.
        buildDocument();
        for (auto& track : tracks)
            if (!bind(*track))
                return;
        for (auto& track : tracks)
            if (!prepare(*track))
                return;
    }

    ~AraSession()
    {
        for (auto& track : tracks)
        {
            if (track->prepared)
                track->plugin.releaseResources();
            // The play head is a member of the track, which goes away with the session while the
            // plug-in lives on.
            track->plugin.setPlayHead(nullptr);
            // One by one: JUCE 7.0.5 crashes when a renderer that still holds a region is
            // destroyed.
            if (track->renderer.has_value() && track->renderer->isValid())
                for (auto& clip : track->clips)
                    track->renderer->remove(*clip.region);
            track->renderer.reset();
        }
        if (document != nullptr)
        {
            // Model objects are removed inside an edit, and the guard's scope ends it before the
            // document itself is destroyed. The order runs from dependents to what they refer to:
            // regions and modifications, sequences, sources, then the musical context.
            const juce::ARAEditGuard edit(document->getDocumentController());
            for (auto& track : tracks)
            {
                track->clips.clear();
                track->sequence.reset();
            }
            sources.clear();
            context.reset();
        }
        // Before the plug-ins go, while their module is certainly loaded.
        document.reset();
    }

    const juce::String& getProblem() const { return problem; }
    juce::String getFactoryID() const { return factoryID; }
    size_t trackCount() const { return tracks.size(); }
    AraTrack& track(size_t index) { return *tracks[index]; }

private:
    void buildDocument()
    {
        auto& dc = document->getDocumentController();
        const juce::ARAEditGuard edit(dc);
        auto contextProperties = juce::ARAHostModel::MusicalContext::getEmptyProperties();
        contextProperties.name = "Session";
        context = std::make_unique<juce::ARAHostModel::MusicalContext>(
            hostRef<ARA::ARAMusicalContextHostRef>(this), dc, contextProperties);
        for (size_t t = 0; t < tracks.size(); ++t)
        {
            auto& track = *tracks[t];
            const auto trackName = "Track " + std::to_string(t + 1);
            auto sequenceProperties = juce::ARAHostModel::RegionSequence::getEmptyProperties();
            // The property structs hold bare pointers to characters, so each string is a named
            // local that outlives the constructor call using it. A temporary here would dangle.
            sequenceProperties.name = trackName.c_str();
            sequenceProperties.musicalContextRef = context->getPluginRef();
            track.sequence = std::make_unique<juce::ARAHostModel::RegionSequence>(
                hostRef<ARA::ARARegionSequenceHostRef>(&track), dc, sequenceProperties);

            // Kept in whole samples and converted to seconds once per region, so rounding doesn't
            // build up along the track. After a first clip of 180037 samples, the second starts at
            // 180037 / 48000, about 3.75077 s.
            juce::int64 start = 0;
            // Sized once before the loop, because the address of each Clip becomes a host
            // reference and growing the vector would move them.
            track.clips.resize(track.recordings.size());
            for (size_t i = 0; i < track.recordings.size(); ++i)
            {
                const auto* recording = track.recordings[i];
                auto& clip = track.clips[i];
                const auto id = recording->name.toStdString();
                // The track name keeps persistent IDs apart when tracks share a recording, as in
                // "take 3 on Track 3" and "take 3 on Track 8". They stay unique as long as
                // recordings have distinct names and a track holds each only once.
                const auto clipId = id + " on " + trackName;
                auto& source = sourceOf(*recording);
                auto modificationProperties =
                    juce::ARAHostModel::AudioModification::getEmptyProperties();
                modificationProperties.name = id.c_str();
                modificationProperties.persistentID = clipId.c_str();
                clip.modification = std::make_unique<juce::ARAHostModel::AudioModification>(
                    hostRef<ARA::ARAAudioModificationHostRef>(&clip), dc, source,
                    modificationProperties);

                const auto seconds = static_cast<double>(recording->length()) / araRate;
                auto regionProperties = juce::ARAHostModel::PlaybackRegion::getEmptyProperties();
                // Without time stretching, the duration in the modification and in playback must
                // be equal, so both take the same value.
                regionProperties.transformationFlags = ARA::kARAPlaybackTransformationNoChanges;
                regionProperties.startInModificationTime = 0.0;
                regionProperties.durationInModificationTime = seconds;
                regionProperties.startInPlaybackTime = static_cast<double>(start) / araRate;
                regionProperties.durationInPlaybackTime = seconds;
                regionProperties.musicalContextRef = context->getPluginRef();
                regionProperties.regionSequenceRef = track.sequence->getPluginRef();
                regionProperties.name = id.c_str();
                clip.region = std::make_unique<juce::ARAHostModel::PlaybackRegion>(
                    hostRef<ARA::ARAPlaybackRegionHostRef>(clip.modification.get()), dc,
                    *clip.modification, regionProperties);
                track.starts.push_back(start);
                start += recording->length();
            }
            track.length = start;
        }
    }

    // Within the document's edit.
    juce::ARAHostModel::AudioSource& sourceOf(const Recording& recording)
    {
        // operator[] adds an empty entry for a recording not seen before, and the reference to it
        // is filled in below. A second track with the same recording gets the existing source, so
        // the plug-in sees one source, not two.
        auto& source = sources[&recording];
        if (source != nullptr)
            return *source;
        const auto id = recording.name.toStdString();
        auto properties = juce::ARAHostModel::AudioSource::getEmptyProperties();
        properties.name = id.c_str();
        properties.persistentID = id.c_str();
        properties.sampleCount = recording.length();
        properties.sampleRate = araRate;
        properties.channelCount = recording.audio.getNumChannels();
        properties.merits64BitSamples = false;
        source = std::make_unique<juce::ARAHostModel::AudioSource>(
            hostRef<ARA::ARAAudioSourceHostRef>(&recording), document->getDocumentController(),
            properties);
        // Until access is enabled, the plug-in may not read the source's samples through
        // AudioAccess.
        source->enableAudioSourceSamplesAccess(true);
        return *source;
    }

    bool bind(AraTrack& track)
    {
        // The roles this host knows of. Only the playback renderer role is then assigned to the
        // instance.
        const auto roles =
            ARA::kARAPlaybackRendererRole | ARA::kARAEditorRendererRole | ARA::kARAEditorViewRole;
        const auto instance = document->bindDocumentToPluginInstance(track.plugin, roles,
                                                                     ARA::kARAPlaybackRendererRole);
        if (!instance.isValid())
        {
            problem = "a plug-in instance could not be bound to the document";
            return false;
        }
        track.renderer = instance.getPlaybackRendererInterface();
        if (!track.renderer->isValid())
        {
            problem = "a bound instance has no playback renderer";
            return false;
        }
        for (auto& clip : track.clips)
            track.renderer->add(*clip.region);
        return true;
    }

    bool prepare(AraTrack& track)
    {
        // The layout, play head and offline mode are set before prepareToPlay, so the instance is
        // prepared in the state it will play in.
        if (!track.plugin.setBusesLayout(layoutOf(juce::AudioChannelSet::stereo())))
        {
            problem = "the plug-in refuses stereo";
            return false;
        }
        track.plugin.setPlayHead(&track.transport);
        track.plugin.setNonRealtime(true);
        track.plugin.prepareToPlay(araRate, araBlockSize);
        track.prepared = true;
        return true;
    }

    juce::String problem, factoryID;
    std::unique_ptr<juce::ARAHostDocumentController> document;
    std::unique_ptr<juce::ARAHostModel::MusicalContext> context;
    std::map<const Recording*, std::unique_ptr<juce::ARAHostModel::AudioSource>> sources;
    std::vector<std::unique_ptr<AraTrack>> tracks;
};

} // namespace vorntest
