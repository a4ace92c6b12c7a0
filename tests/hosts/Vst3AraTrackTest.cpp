// The built VST3 as a DAW with ARA uses it: two recordings on a track, the plug-in bound to the
// document as the track's playback renderer, left to read and analyse them in its own time, and the
// track then played offline through the plug-in. What it plays must be, sample for sample, what
// zr-tarrow renders from the same recordings, so the bundle users install trims exactly as the tool
// does.
#include "BuiltTools.h"
#include "tests/hosts/Vst3Loading.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <random>

namespace
{

using vorntest::layoutOf;
using vorntest::loadPlugin;

// Shared by the recordings, the ARA sources, the WAV files and prepareToPlay, so a sample index
// means the same moment in all of them and the final comparison needs no resampling.
constexpr double rate = 48000.0;
constexpr int blockSize = 512; // not zr-tarrow's, so block boundaries fall elsewhere

// Speech-like takes: bursts of noise or tone peaking at -20 dBFS, with room tone far below the
// default threshold around them. Room tone rather than digital silence, so that a cut shows as
// samples turned to zero.
struct Burst
{
    double seconds;
    double toneHz; // 0: noise
};

// Laid out as gap, burst, gap, burst, gap, then the extra samples. The first take has gaps of
// 48000 samples and bursts of 14400 and 21600, which with 37 extra makes 180037; the second comes
// to 132011. Its address serves as the host reference in the ARA model, and the atomic member
// rules out copying, so it stays where it was built.
struct Recording
{
    Recording(juce::String nameIn, int channels, std::initializer_list<Burst> bursts,
              double gapSeconds, int extraSamples, unsigned seed)
        : name(std::move(nameIn))
    {
        // Rounded once here and reused below, so the length computed first and the positions
        // written later agree to the sample. Each burst's duration is rounded the same way in both
        // loops.
        const auto gap = juce::roundToInt(gapSeconds * rate);
        int length = gap + extraSamples;
        for (const auto& b : bursts)
            length += juce::roundToInt(b.seconds * rate) + gap;
        audio.setSize(channels, length);

        // A fixed seed makes the takes repeatable from run to run. One generator serves all
        // channels in turn, so the noise in a stereo take differs between left and right.
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        // Room tone goes over the whole length first, at about -66 dBFS, and the bursts then
        // replace it where they fall. The gaps and the extra samples at the end therefore need no
        // pass of their own.
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < length; ++i)
                audio.setSample(c, i, 0.0005f * unit(random));
        int at = gap;
        for (const auto& b : bursts)
        {
            const auto n = juce::roundToInt(b.seconds * rate);
            // Comparing addresses works because b is a reference into the list itself; a copy
            // would never match. The range is half-open: 48000 to 62400 for the first take.
            if (bursts.begin() == &b)
                firstBurst = {at, at + n};
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < n; ++i)
                {
                    const auto phase = 2.0 * juce::MathConstants<double>::pi * b.toneHz * i / rate;
                    // Adding the channel number shifts the right channel's tone by one radian, so
                    // swapped or duplicated channels would show up in the comparison. Only the
                    // chosen branch runs, so a tone burst draws nothing from the generator.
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
        // All or nothing: a read that sticks out past the end gets silence even for the part that
        // overlaps. With 180037 samples, 37 from position 180000 succeed, while 100 from there
        // give zeros and false.
        const bool inside = position >= 0 && count >= 0 && position + count <= length();
        // The caller must supply one buffer for each channel of the recording, each with room for
        // count samples; they are filled even when the read is refused.
        for (int c = 0; c < audio.getNumChannels(); ++c)
            for (juce::int64 i = 0; i < count; ++i)
                buffers[c][i] =
                    inside ? static_cast<Sample>(audio.getSample(c, static_cast<int>(position + i)))
                           : Sample(0);
        if (inside)
        {
            // Raises the mark to the end of this read unless another thread has already got
            // further. A failed exchange reloads furthest, so the loop either tries again or
            // stops, and the mark never moves back.
            auto furthest = readUpTo.load();
            while (furthest < position + count &&
                   !readUpTo.compare_exchange_weak(furthest, position + count))
            {
            }
        }
        return inside;
    }

    const juce::String name;
    // Filled by the constructor and only read afterwards, which is why read() can serve several
    // threads without a lock.
    juce::AudioBuffer<float> audio;
    juce::Range<int> firstBurst;
    // Mutable because the model and the readers hold the recordings as const, and reading still
    // has to leave its mark.
    mutable std::atomic<juce::int64> readUpTo{0}; // for the report when analysis never ends
};

// The host's references to its model objects are the addresses of its own.
template <typename HostRef> HostRef hostRef(const void* object)
{
    // Only the address goes into the reference. AudioAccess turns it back with the recording's own
    // type, so what is passed in as an audio source must be a Recording.
    return juce::ARAHostModel::ConversionFunctions<const void*, HostRef>::toHostRef(object);
}
using SourceRef =
    juce::ARAHostModel::ConversionFunctions<const Recording*, ARA::ARAAudioSourceHostRef>;

class AudioAccess : public ARA::Host::AudioAccessControllerInterface
{
public:
    ARA::ARAAudioReaderHostRef createAudioReaderForSource(ARA::ARAAudioSourceHostRef source,
                                                          bool use64BitSamples) noexcept override
    {
        // The sample format is settled here for the reader's whole life; readAudioSamples gets
        // untyped buffers and relies on this flag to cast them.
        auto reader =
            std::make_unique<Reader>(Reader{SourceRef::fromHostRef(source), use64BitSamples});
        const auto ref = ReaderRef::toHostRef(reader.get());
        const std::lock_guard<std::mutex> lock(mutex);
        // The map owns the reader and is keyed by its address. std::move is only a cast, and the
        // pointer is really taken over inside emplace, so get() still yields the address whichever
        // argument is evaluated first.
        readers.emplace(reader.get(), std::move(reader));
        return ref;
    }

    bool readAudioSamples(ARA::ARAAudioReaderHostRef ref, ARA::ARASamplePosition position,
                          ARA::ARASampleCount count, void* const buffers[]) noexcept override
    {
        // The plug-in keeps a reader alive while it reads, so no lock is needed to use it.
        const auto& reader = *ReaderRef::fromHostRef(ref);
        if (reader.doubles)
            return reader.recording->read(reinterpret_cast<double* const*>(buffers), position,
                                          count);
        return reader.recording->read(reinterpret_cast<float* const*>(buffers), position, count);
    }

    void destroyAudioReader(ARA::ARAAudioReaderHostRef ref) noexcept override
    {
        // Creating and destroying readers both change the map, so both take the lock. Erasing
        // frees the reader and makes its reference invalid, but leaves the recording alone.
        const std::lock_guard<std::mutex> lock(mutex);
        readers.erase(ReaderRef::fromHostRef(ref));
    }

private:
    struct Reader
    {
        // Borrowed: the recordings must outlive the document controller, through which the plug-in
        // can still read.
        const Recording* recording;
        bool doubles;
    };
    using ReaderRef = juce::ARAHostModel::ConversionFunctions<Reader*, ARA::ARAAudioReaderHostRef>;

    std::mutex mutex;
    std::map<Reader*, std::unique_ptr<Reader>> readers;
};

// Nothing here stores or restores a document.
class NoArchives : public ARA::Host::ArchivingControllerInterface
{
public:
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

// Claims to be playing at whatever position was last set. play() moves it before each block, and
// that is how the plug-in learns which part of which clip is due.
class Transport : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setTimeInSamples(position);
        info.setTimeInSeconds(static_cast<double>(position) / rate);
        info.setIsPlaying(true);
        return info;
    }

    juce::int64 position = 0;
};

// The recordings as clips one after another from time 0, each with its own source, modification and
// playback region, all played by the plug-in instance. Message thread.
class AraTrack
{
public:
    // Each early return leaves a message in problem and the later members empty, and the
    // destructor copes with such a half-built track. Callers must check getProblem() before
    // playing anything.
    AraTrack(juce::AudioPluginInstance& pluginIn, std::vector<const Recording*> recordingsIn)
        : plugin(pluginIn), recordings(std::move(recordingsIn))
    {
        juce::ARAFactoryWrapper factory;
        // The callback writes to a local variable that the next statement reads, so this relies on
        // the callback having run by the time the call returns.
        juce::createARAFactoryAsync(plugin, [&factory](juce::ARAFactoryWrapper f)
                                    { factory = std::move(f); });
        if (factory.get() == nullptr)
        {
            problem = "the plug-in offers no ARA factory";
            return;
        }
        // Copied out now, because the factory is moved into the document controller in the next
        // statement.
        factoryID = factory.get()->factoryID;
        document = juce::ARAHostDocumentController::create(std::move(factory), "Track test",
                                                           std::make_unique<AudioAccess>(),
                                                           std::make_unique<NoArchives>());
        if (document == nullptr)
        {
            problem = "the ARA factory made no document controller";
            return;
        }
        auto& dc = document->getDocumentController();
        {
            // ARA allows changes to the model only between the start and end of an edit. The
            // guard's scope closes before the instance is bound, so the plug-in has a finished
            // document by then.
            const juce::ARAEditGuard edit(dc);
            auto contextProperties = juce::ARAHostModel::MusicalContext::getEmptyProperties();
            contextProperties.name = "Session";
            // Created from the top down, since each object refers to earlier ones: context,
            // sequence, then source, modification and region for each recording. The destructor
            // goes the other way.
            context = std::make_unique<juce::ARAHostModel::MusicalContext>(
                hostRef<ARA::ARAMusicalContextHostRef>(this), dc, contextProperties);
            auto sequenceProperties = juce::ARAHostModel::RegionSequence::getEmptyProperties();
            sequenceProperties.name = "Track 1";
            sequenceProperties.musicalContextRef = context->getPluginRef();
            sequence = std::make_unique<juce::ARAHostModel::RegionSequence>(
                hostRef<ARA::ARARegionSequenceHostRef>(this), dc, sequenceProperties);

            // Counted in samples to keep the clips exactly adjacent: the first starts at 0, the
            // second at 180037, and the track ends at 312048.
            juce::int64 start = 0;
            for (const auto* recording : recordings)
            {
                // The property structs hold bare pointers into this string, so it must live until
                // the three objects of this round are created. It also serves as persistent ID, so
                // two recordings must not share a name.
                const auto id = recording->name.toStdString();
                auto sourceProperties = juce::ARAHostModel::AudioSource::getEmptyProperties();
                sourceProperties.name = id.c_str();
                sourceProperties.persistentID = id.c_str();
                sourceProperties.sampleCount = recording->length();
                sourceProperties.sampleRate = rate;
                sourceProperties.channelCount = recording->audio.getNumChannels();
                sourceProperties.merits64BitSamples = false;
                sources.push_back(std::make_unique<juce::ARAHostModel::AudioSource>(
                    hostRef<ARA::ARAAudioSourceHostRef>(recording), dc, sourceProperties));
                // A plug-in may read a source only once the host has enabled access to its
                // samples; without this no analysis could begin.
                sources.back()->enableAudioSourceSamplesAccess(true);

                auto modificationProperties =
                    juce::ARAHostModel::AudioModification::getEmptyProperties();
                modificationProperties.name = id.c_str();
                modificationProperties.persistentID = id.c_str();
                modifications.push_back(std::make_unique<juce::ARAHostModel::AudioModification>(
                    hostRef<ARA::ARAAudioModificationHostRef>(recording), dc, *sources.back(),
                    modificationProperties));

                // The same duration in modification and playback time means the clip is neither
                // stretched nor cut by the host: any silence in the result comes from the plug-in.
                const auto seconds = static_cast<double>(recording->length()) / rate;
                auto regionProperties = juce::ARAHostModel::PlaybackRegion::getEmptyProperties();
                regionProperties.transformationFlags = ARA::kARAPlaybackTransformationNoChanges;
                regionProperties.startInModificationTime = 0.0;
                regionProperties.durationInModificationTime = seconds;
                regionProperties.startInPlaybackTime = static_cast<double>(start) / rate;
                regionProperties.durationInPlaybackTime = seconds;
                regionProperties.musicalContextRef = context->getPluginRef();
                regionProperties.regionSequenceRef = sequence->getPluginRef();
                regionProperties.name = id.c_str();
                regions.push_back(std::make_unique<juce::ARAHostModel::PlaybackRegion>(
                    hostRef<ARA::ARAPlaybackRegionHostRef>(recording), dc, *modifications.back(),
                    regionProperties));
                starts.push_back(start);
                start += recording->length();
            }
            length = start;
        }

        // The first set names the roles this host knows about, the second the one it assigns.
        // Leaving the two editor roles out of the second tells the plug-in that this instance does
        // not have them.
        const auto roles =
            ARA::kARAPlaybackRendererRole | ARA::kARAEditorRendererRole | ARA::kARAEditorViewRole;
        const auto instance =
            document->bindDocumentToPluginInstance(plugin, roles, ARA::kARAPlaybackRendererRole);
        if (!instance.isValid())
        {
            problem = "the plug-in instance could not be bound to the document";
            return;
        }
        renderer = instance.getPlaybackRendererInterface();
        if (!renderer->isValid())
        {
            problem = "the bound instance has no playback renderer";
            return;
        }
        // The renderer plays only regions it has been given, so belonging to the document is not
        // enough. They are added before prepareToPlay, while nothing is rendering.
        for (auto& region : regions)
            renderer->add(*region);

        // Stereo even though the first take is mono, since both clips share one track. The layout
        // has to be settled before prepareToPlay.
        if (!plugin.setBusesLayout(layoutOf(juce::AudioChannelSet::stereo())))
        {
            problem = "the plug-in refuses stereo";
            return;
        }
        plugin.setPlayHead(&transport);
        plugin.setNonRealtime(true); // a bounce, as zr-tarrow plays it
        plugin.prepareToPlay(rate, blockSize);
        prepared = true;
    }

    ~AraTrack()
    {
        if (prepared)
            plugin.releaseResources();
        // The plug-in outlives this object, and the transport is a member of it, so the plug-in
        // must not keep the pointer.
        plugin.setPlayHead(nullptr);
        // One by one: JUCE 7.0.5 crashes when a renderer that still holds a region is destroyed.
        if (renderer.has_value() && renderer->isValid())
            for (auto& region : regions)
                renderer->remove(*region);
        renderer.reset();
        if (document != nullptr)
        {
            // Regions go before modifications, those before sources, and the sequence before its
            // context, so nothing is removed while something still refers to it. The edit must end
            // before the controller is destroyed, hence the inner scope.
            const juce::ARAEditGuard edit(document->getDocumentController());
            regions.clear();
            modifications.clear();
            sources.clear();
            sequence.reset();
            context.reset();
        }
        // Before the plug-in goes, while its module is certainly loaded.
        document.reset();
    }

    const juce::String& getProblem() const { return problem; }
    juce::String getFactoryID() const { return factoryID; }
    juce::int64 getLength() const { return length; }
    juce::int64 startOf(size_t clip) const { return starts[clip]; }

    // What a DAW feeds the effect: the track's own audio, the clips untrimmed.
    juce::AudioBuffer<float> untrimmed() const
    {
        juce::AudioBuffer<float> track(2, static_cast<int>(length));
        for (size_t i = 0; i < recordings.size(); ++i)
        {
            const auto& audio = recordings[i]->audio;
            // A mono recording goes to both sides: for c = 1 the smaller of 1 and 0 picks channel
            // 0 again, while a stereo one keeps its own right channel.
            for (int c = 0; c < 2; ++c)
                track.copyFrom(c, static_cast<int>(starts[i]), audio,
                               juce::jmin(c, audio.getNumChannels() - 1), 0, audio.getNumSamples());
        }
        return track;
    }

    // Plays [from, from + n) of the track through the plug-in in blocks, the track's audio as
    // input.
    juce::AudioBuffer<float> play(const juce::AudioBuffer<float>& input, juce::int64 from, int n)
    {
        juce::AudioBuffer<float> out(2, n);
        juce::MidiBuffer midi;
        for (int done = 0; done < n; done += blockSize)
        {
            // The last block may be short but none exceeds the size given to prepareToPlay: the
            // whole track of 312048 samples is 609 blocks of 512 and one of 240. The input must
            // reach at least to from + n.
            const auto count = juce::jmin(blockSize, n - done);
            // The plug-in works in place, so it gets a copy and the input stays intact for later
            // comparison.
            juce::AudioBuffer<float> block(2, count);
            for (int c = 0; c < 2; ++c)
                block.copyFrom(c, 0, input, c, static_cast<int>(from) + done, count);
            // Set before processBlock, so the plug-in sees the position of this block's first
            // sample. Successive calls may jump anywhere on the track.
            transport.position = from + done;
            plugin.processBlock(block, midi);
            for (int c = 0; c < 2; ++c)
                out.copyFrom(c, done, block, c, 0, count);
        }
        return out;
    }

private:
    juce::AudioPluginInstance& plugin;
    const std::vector<const Recording*> recordings;
    Transport transport;
    juce::String problem, factoryID;
    bool prepared = false;
    std::unique_ptr<juce::ARAHostDocumentController> document;
    std::unique_ptr<juce::ARAHostModel::MusicalContext> context;
    std::unique_ptr<juce::ARAHostModel::RegionSequence> sequence;
    std::vector<std::unique_ptr<juce::ARAHostModel::AudioSource>> sources;
    std::vector<std::unique_ptr<juce::ARAHostModel::AudioModification>> modifications;
    std::vector<std::unique_ptr<juce::ARAHostModel::PlaybackRegion>> regions;
    // Empty until the instance is bound, which the destructor checks before removing regions.
    std::optional<juce::ARAHostModel::PlaybackRendererInterface> renderer;
    std::vector<juce::int64> starts;
    juce::int64 length = 0;
};

// Exact, with no tolerance: room tone that was merely turned down does not count as silence.
bool allZero(const juce::AudioBuffer<float>& audio)
{
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            if (audio.getSample(c, i) != 0.0f)
                return false;
    return true;
}

// Compares audio with the stretch of track that begins at from, which must hold at least as many
// channels and samples. An empty buffer matches anything, so callers that might have one check its
// size too.
bool sameAs(const juce::AudioBuffer<float>& audio, const juce::AudioBuffer<float>& track,
            juce::int64 from)
{
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            if (audio.getSample(c, i) != track.getSample(c, static_cast<int>(from) + i))
                return false;
    return true;
}

bool writeFloatWav(const juce::File& file, const juce::AudioBuffer<float>& audio)
{
    juce::WavAudioFormat wav;
    auto stream = std::make_unique<juce::FileOutputStream>(file);
    if (!stream->openedOk())
        return false;
    // The writer takes over the stream only if it is created, so the unique_ptr lets go of it
    // after the null check and still frees it on failure.
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(stream.get(), rate, audio.getNumChannels(), 32, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release();
    return writer->writeFromAudioSampleBuffer(audio, 0, audio.getNumSamples());
}

// The whole file, or an empty buffer; float tells whether it holds float samples.
juce::AudioBuffer<float> readWav(const juce::File& file, double& fileRate, bool& isFloat)
{
    juce::WavAudioFormat wav;
    // With true as second argument the stream is deleted even when no reader can be made, so
    // nothing leaks on the early return. That return leaves fileRate and isFloat as the caller set
    // them.
    std::unique_ptr<juce::AudioFormatReader> reader(
        wav.createReaderFor(new juce::FileInputStream(file), true));
    if (reader == nullptr)
        return {};
    fileRate = reader->sampleRate;
    isFloat = reader->usesFloatingPointData && reader->bitsPerSample == 32;
    juce::AudioBuffer<float> audio(static_cast<int>(reader->numChannels),
                                   static_cast<int>(reader->lengthInSamples));
    reader->read(&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

TEST(Vst3AraTrack, PlaysTheTrackTrimmedAsZrTarrowRendersIt)
{
    // Both hosts start from the default controls.
    juce::File(juce::SystemStats::getEnvironmentVariable("XDG_CONFIG_HOME", {}))
        .getChildFile("Pelwick/Vorn.settings")
        .deleteFile();
    const auto folder =
        juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile("ara-track");
    ASSERT_TRUE(folder.createDirectory());

    // A mono take, then a stereo one: each length off the block and envelope grids.
    const Recording first("first take", 1, {{0.3, 0.0}, {0.45, 440.0}}, 1.0, 37, 1);
    const Recording second("second take", 2, {{0.4, 220.0}, {0.25, 0.0}}, 0.7, 11, 2);
    const auto firstFile = folder.getChildFile("first take.wav");
    const auto secondFile = folder.getChildFile("second take.wav");
    for (const auto& [recording, file] : std::vector<std::pair<const Recording*, juce::File>>{
             {&first, firstFile}, {&second, secondFile}})
    {
        ASSERT_TRUE(writeFloatWav(file, recording->audio)) << file.getFullPathName();
        double fileRate = 0.0;
        bool isFloat = false;
        const auto back = readWav(file, fileRate, isFloat);
        ASSERT_TRUE(isFloat && back.getNumSamples() == recording->length() &&
                    sameAs(back, recording->audio, 0))
            << "the recording must reach zr-tarrow exactly as the plug-in reads it";
    }

    // zr-tarrow works meanwhile, in a process of its own with the same home.
    const auto outFile = folder.getChildFile("track.wav");
    juce::ChildProcess zrTarrow;
    // Started before the plug-in is loaded, so that rendering and analysis overlap; its output is
    // collected only after the track has been played.
    ASSERT_TRUE(
        zrTarrow.start(juce::StringArray{VORN_ZR_TARROW, "render", "-o", outFile.getFullPathName(),
                                         firstFile.getFullPathName(), secondFile.getFullPathName()},
                       juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        << VORN_ZR_TARROW;

    auto plugin = loadPlugin(rate, blockSize);
    ASSERT_NE(plugin, nullptr);
    ASSERT_TRUE(plugin->getPluginDescription().hasARAExtension);
    // Declared after the recordings and the plug-in, so it is destroyed before them, as its
    // destructor and the plug-in's readers need.
    AraTrack track(*plugin, {&first, &second});
    ASSERT_TRUE(track.getProblem().isEmpty()) << track.getProblem();
    EXPECT_EQ(track.getFactoryID(), "com.orrelaudio.vorn.arafactory");
    // Used twice: as what the plug-in is fed, and as the reference for samples that must come
    // through unchanged.
    const auto input = track.untrimmed();

    // The plug-in reads after a quiet spell following the last edit, in the background: a clip
    // counts as analysed once its leading room tone plays as silence and its first burst as
    // recorded (a clip not analysed yet plays ungated, one not read yet plays silent).
    const std::vector<const Recording*> clips{&first, &second};
    const auto analysed = [&](size_t i)
    {
        const auto start = track.startOf(i);
        // The middle of the burst, well away from its edges: for the first clip 48000 + 7200 =
        // 55200, and the block ends at 55712, long before the burst does at 62400.
        const auto burst =
            start + clips[i]->firstBurst.getStart() + clips[i]->firstBurst.getLength() / 2;
        return allZero(track.play(input, start, blockSize)) &&
               sameAs(track.play(input, burst, blockSize), input, burst);
    };
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + 120000.0;
    while (!(analysed(0) && analysed(1)))
    {
        if (juce::Time::getMillisecondCounterHiRes() > deadline)
        {
            juce::String state;
            for (size_t i = 0; i < clips.size(); ++i)
                state << "\n  " << clips[i]->name << ": read up to sample "
                      << clips[i]->readUpTo.load() << " of " << clips[i]->length()
                      << (analysed(i) ? ", trimmed" : ", not trimmed");
            FAIL() << "waited 120 s for the plug-in to read both clips and play them "
                      "trimmed "
                      "(leading room tone silent, first burst as recorded):"
                   << state;
        }
        // The test occupies the message thread, so the plug-in's timers and asynchronous calls run
        // only while this loop dispatches them.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
    }
    // Played in one pass from the start, only after both clips have passed the probe, so no part
    // is rendered before its analysis is in.
    const auto played = track.play(input, 0, static_cast<int>(track.getLength()));

    // Reads until the process closes its output, so a full pipe cannot hold it up; the wait that
    // follows then only has to cover its exit.
    const auto report = zrTarrow.readAllProcessOutput();
    zrTarrow.waitForProcessToFinish(10000);
    ASSERT_EQ(zrTarrow.getExitCode(), 0u) << report;
    double fileRate = 0.0;
    bool isFloat = false;
    const auto rendered = readWav(outFile, fileRate, isFloat);
    ASSERT_EQ(rendered.getNumChannels(), 2) << report;
    // Trimming silences samples but takes no time away, so the render is as long as both
    // recordings together, 312048 samples.
    ASSERT_EQ(rendered.getNumSamples(), track.getLength()) << report;
    EXPECT_EQ(fileRate, rate);
    ASSERT_TRUE(isFloat) << "float recordings come back as float";

    // Every difference is counted, but only the first is described. The channels are searched one
    // after the other, so that is the earliest on the left if the left differs at all, not
    // necessarily the earliest in time.
    int differing = 0;
    juce::String firstDifference;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < played.getNumSamples(); ++i)
            if (played.getSample(c, i) != rendered.getSample(c, i) && differing++ == 0)
                firstDifference << "channel " << c << ", sample " << i << " ("
                                << (i < track.startOf(1) ? "first" : "second")
                                << " clip): the plug-in played " << played.getSample(c, i)
                                << ", zr-tarrow rendered " << rendered.getSample(c, i)
                                << ", the recording has " << input.getSample(c, i);
    EXPECT_EQ(differing, 0) << "the first at " << firstDifference;
}

} // namespace
