#include "ara/ObjectsByRef.h"
#include "engine/ControlRanges.h"
#include "engine/Gate.h"
#include "engine/RoomTone.h"
#include "tests/ara/RendererFixture.h"
#include "tests/support/Patience.h"

#include <mutex>
#include <random>

namespace
{

using vorntest::Clip;
using vorntest::pattern;
using Renderer = vorntest::RendererFixture;

bool isSilent(const juce::AudioBuffer<float>& audio)
{
    for (int c = 0; c < audio.getNumChannels(); ++c)
        if (audio.findMinMax(c, 0, audio.getNumSamples()) != juce::Range<float>())
            return false;
    return true;
}

// Compares every sample of a block that starts at playback sample `position` with what the
// track should hold there; stops at the first difference.
template <typename Expected>
void expectTrack(const juce::AudioBuffer<float>& audio, juce::int64 position, Expected expected)
{
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            ASSERT_EQ(audio.getSample(c, i), expected(c, position + i))
                << "channel " << c << ", playback sample " << position + i;
}

float sampleAt(const std::vector<float>& samples, juce::int64 index)
{
    return index >= 0 && index < static_cast<juce::int64>(samples.size())
               ? samples[static_cast<size_t>(index)]
               : 0.0f;
}

TEST_F(Renderer, ABlockDuringAnEditCycleIsSilentAndReportsSuccess)
{
    bind();
    const auto samples = pattern(4800, 1);
    const auto clip = addClip(audioOf({samples}), span(0.0, 0.0, 0.1));
    analyse(clip.source);
    setTrim(clip, false);
    start();

    const auto before = renderBlock(0);
    EXPECT_TRUE(before.ok);
    expectTrack(before.audio, 0, [&](int, juce::int64 t) { return sampleAt(samples, t); });

    document->beginEditing();
    const auto during = renderBlock(0);
    document->endEditing();
    EXPECT_TRUE(during.ok);
    EXPECT_TRUE(isSilent(during.audio));
}

// Clips side by side on one track, one block played inside each: a source more than half a
// hertz off the playback rate, or with more than eight channels, is left out and the block
// says so; the others play sample for sample.
TEST_F(Renderer, PlaysOnlySourcesAtThePlaybackRateWithUpToEightChannels)
{
    struct Row
    {
        double sourceRate;
        int channels;
        bool plays;
    };
    const std::vector<Row> rows{{48000.5, 1, true},  {47999.5, 2, true}, {48000.6, 1, false},
                                {47999.4, 1, false}, {48000.0, 8, true}, {48000.0, 9, false}};
    bind();
    std::vector<std::vector<std::vector<float>>> clips;
    for (size_t r = 0; r < rows.size(); ++r)
    {
        std::vector<std::vector<float>> channels;
        for (int c = 0; c < rows[r].channels; ++c)
            channels.push_back(pattern(4800, static_cast<int>(r) * 10 + c));
        clips.push_back(channels);
        const auto clip = addClip(audioOf(channels, rows[r].sourceRate),
                                  span(0.2 * static_cast<double>(r), 0, 0.1));
        analyse(clip.source);
        setTrim(clip, false);
    }
    start();

    for (size_t r = 0; r < rows.size(); ++r)
    {
        SCOPED_TRACE(::testing::Message()
                     << rows[r].sourceRate << " Hz, " << rows[r].channels << " channels");
        const auto regionStart = static_cast<juce::int64>(r) * 9600;
        const auto block = renderBlock(regionStart + 100);
        EXPECT_EQ(block.ok, rows[r].plays);
        expectTrack(block.audio, regionStart + 100,
                    [&](int c, juce::int64 t)
                    {
                        const auto& clip = clips[r];
                        const auto channel =
                            std::min<size_t>(static_cast<size_t>(c), clip.size() - 1);
                        return rows[r].plays ? sampleAt(clip[channel], t - regionStart) : 0.0f;
                    });
    }
}

// Read through the host (nothing analysed): the channels of a clip meet the track's channels.
// A wider track keeps every channel of a wider clip and leaves the rest silent.
TEST_F(Renderer, MonoClipsFillEveryTrackChannelAndExtraClipChannelsAreLeftOut)
{
    struct Row
    {
        int clipChannels;
        int trackChannels;
    };
    for (const auto row :
         {Row{1, 2}, Row{2, 1}, Row{3, 2}, Row{2, 2}, Row{1, 6}, Row{2, 4}, Row{8, 8}})
    {
        SCOPED_TRACE(::testing::Message() << row.clipChannels << " on " << row.trackChannels);
        bind(row.trackChannels);
        std::vector<std::vector<float>> channels;
        for (int c = 0; c < row.clipChannels; ++c)
            channels.push_back(pattern(4800, c));
        auto audio = audioOf(channels);
        addClip(audio, span(0.0, 0.0, 0.1));
        start();
        waitForReadAhead(*audio);

        const auto block = renderBlock(1000);
        EXPECT_TRUE(block.ok);
        EXPECT_EQ(block.audio.getNumChannels(), row.trackChannels);
        expectTrack(block.audio, 1000,
                    [&](int c, juce::int64 t)
                    {
                        if (row.clipChannels == 1)
                            return sampleAt(channels[0], t);
                        return c < row.clipChannels ? sampleAt(channels[static_cast<size_t>(c)], t)
                                                    : 0.0f;
                    });
    }
}

TEST_F(Renderer, OverlappingRegionsAddUp)
{
    bind();
    const auto a = pattern(48000, 1), b = pattern(48000, 2);
    // a from 50 ms into its recording, on the track from 0 to 200 ms; b from 100 to 300 ms.
    for (const auto& clip :
         {addClip(audioOf({a}), span(0.0, 0.05, 0.2)), addClip(audioOf({b}), span(0.1, 0.0, 0.2))})
    {
        analyse(clip.source);
        setTrim(clip, false);
    }
    start();

    const auto expected = [&](int, juce::int64 t)
    {
        const float fromA = t < 9600 ? sampleAt(a, t + 2400) : 0.0f;
        const float fromB = t >= 4800 && t < 14400 ? sampleAt(b, t - 4800) : 0.0f;
        return fromA + fromB;
    };
    for (const juce::int64 position : {juce::int64{4700}, juce::int64{9500}})
    {
        const auto block = renderBlock(position);
        EXPECT_TRUE(block.ok);
        expectTrack(block.audio, position, expected);
    }
}

// A sound between two stretches of hum below the threshold, played through the processor so
// that the plug-in's bypass takes its way to the renderer.
TEST_F(Renderer, PlaysUntrimmedWhenTrimmingIsOffBypassedOrNotAnalysed)
{
    enum class Heard
    {
        trimmed,
        untrimmed,
        silence
    };
    struct Row
    {
        const char* name;
        bool analysed, trimOn, bypassed, hasSound;
        Heard heard;
    };
    const Row rows[] = {
        {"trimmed", true, true, false, true, Heard::trimmed},
        {"trimming off", true, false, false, true, Heard::untrimmed},
        {"bypassed", true, true, true, true, Heard::untrimmed},
        {"not analysed yet", false, true, false, true, Heard::untrimmed},
        {"nothing above the threshold", true, true, false, false, Heard::silence},
    };
    constexpr int length = 24000;
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        std::vector<float> samples(length);
        for (int i = 0; i < length; ++i)
        {
            const bool sound = row.hasSound && i >= 6000 && i < 12000;
            samples[static_cast<size_t>(i)] = (sound ? 0.5f : 0.001f) * (i % 2 == 0 ? 1.f : -1.f);
        }
        bind();
        auto audio = audioOf({samples});
        const auto clip = addClip(audio, span(0.0, 0.0, 0.5));
        if (row.analysed)
            analyse(clip.source);
        setTrim(clip, row.trimOn);
        processor->setBypassed(row.bypassed);
        start();
        if (!row.analysed)
            waitForReadAhead(*audio);

        transport->setPositionInSamples(0);
        transport->setPlaying(true);
        const auto track = transport->render(length);

        auto expected = samples;
        if (row.heard == Heard::trimmed)
        {
            const auto segments = plugIn(clip.modification)->copySegments();
            ASSERT_NE(segments, nullptr);
            ASSERT_EQ(segments->size(), 1u);
            EXPECT_EQ((*segments)[0].start, 6000 - 480);
            vorn::applyGate(expected.data(), length, 0, *segments, 240);
        }
        if (row.heard == Heard::silence)
            std::fill(expected.begin(), expected.end(), 0.0f);
        expectTrack(track, 0, [&](int, juce::int64 t) { return sampleAt(expected, t); });
    }
}

// What the renderer tells its controller during a block: the playhead, and every region it
// plays in its order, so that the last one reported is its last region.
TEST_F(Renderer, ReportsThePlayheadAndItsRegionsToTheController)
{
    bind();
    const auto early = addClip(audioOf({pattern(4800, 1)}), span(0.0, 0.0, 0.1));
    const auto late = addClip(audioOf({pattern(4800, 2)}), span(5.0, 0.0, 0.1));
    start();

    const auto before = juce::Time::getMillisecondCounter();
    renderBlock(1000);
    EXPECT_EQ(controller()->playheadSamples, 1000);
    EXPECT_EQ(controller()->playheadSampleRate, rate);
    EXPECT_TRUE(controller()->playheadPlaying);
    EXPECT_LE(controller()->playheadReportMs - before,
              juce::Time::getMillisecondCounter() - before);
    EXPECT_EQ(controller()->reportedRegion,
              vornara::objectOf<juce::ARAPlaybackRegion>(document->plugInRef(late.region)))
        << "the last region is reported though it is not under the playhead";

    controller()->reportedRegion = nullptr;
    renderBlock(2000, false);
    EXPECT_EQ(controller()->playheadSamples, 2000);
    EXPECT_FALSE(controller()->playheadPlaying);
    EXPECT_EQ(controller()->reportedRegion.load(), nullptr)
        << "regions are reported only while playing";
    juce::ignoreUnused(early);
}

// The region plays from 10 ms before its recording begins: silence, then the recording.
TEST_F(Renderer, ARangeStartingBeforeTheRecordingPlaysSilenceUntilItBegins)
{
    for (const bool inMemory : {true, false})
    {
        SCOPED_TRACE(inMemory ? "in memory" : "through the reader");
        bind();
        const auto samples = pattern(4800, 3);
        auto audio = audioOf({samples});
        const auto clip = addClip(audio, span(0.1, -0.01, 0.05));
        if (inMemory)
            analyse(clip.source);
        setTrim(clip, false);
        start();
        if (!inMemory)
            waitForReadAhead(*audio);
        ASSERT_EQ(plugIn(clip.source)->copyCache() != nullptr, inMemory);

        const auto block = renderBlock(4800);
        EXPECT_TRUE(block.ok);
        expectTrack(block.audio, 4800,
                    [&](int, juce::int64 t) { return sampleAt(samples, t - 4800 - 480); });
    }
}

// Audio whose every read by the host is written down.
class RecordingProvider : public arahost::AudioProvider
{
public:
    explicit RecordingProvider(juce::int64 length) : numSamples(length) {}
    int getNumChannels() const override { return 1; }
    double getSampleRate() const override { return 48000.0; }
    juce::int64 getNumSamples() const override { return numSamples; }
    bool read(float* const* channels, juce::int64 position, int count) override
    {
        std::fill(channels[0], channels[0] + count, 0.5f);
        const std::lock_guard<std::mutex> lock(readsLock);
        reads.emplace_back(position, count);
        return true;
    }
    std::vector<std::pair<juce::int64, int>> takeReads()
    {
        const std::lock_guard<std::mutex> lock(readsLock);
        return std::exchange(reads, {});
    }

private:
    const juce::int64 numSamples;
    std::mutex readsLock;
    std::vector<std::pair<juce::int64, int>> reads;
};

// Readers read straight from the host here (a renderer that is never realtime), so that every
// warm-up read reaches the host and can be counted.
TEST_F(Renderer, MovingTheStoppedPlayheadWarmsUpEachRegionUnderItOnce)
{
    using Reads = std::vector<std::pair<juce::int64, int>>;
    bind();
    auto inMemory = std::make_shared<RecordingProvider>(48000);
    analyse(addClip(inMemory, span(0.2, 0.0, 0.2)).source); // never read for warm-up
    auto a = std::make_shared<RecordingProvider>(48000);
    auto b = std::make_shared<RecordingProvider>(48000);
    addClip(a, span(0.1, 0.0, 0.2));  // 4800 to 14400
    addClip(b, span(0.2, 0.05, 0.2)); // 9600 to 19200
    start();
    renderer()->releaseResources();
    renderer()->prepareToPlay(48000.0, blockSize, 2,
                              juce::AudioProcessor::ProcessingPrecision::singlePrecision,
                              juce::ARARenderer::AlwaysNonRealtime::yes);
    a->takeReads();
    b->takeReads();
    inMemory->takeReads();

    struct Step
    {
        juce::int64 position;
        Reads fromA, fromB;
    };
    const Step steps[] = {
        {12000, {{7200, 64}}, {{2400 + 2400, 64}}},
        {12000, {}, {}}, // the playhead stayed: nothing
        {6000, {{1200, 64}}, {}},
        {30000, {}, {}}, // no region there
        {12000, {{7200, 64}}, {{4800, 64}}},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.position);
        const auto block = renderBlock(step.position, false);
        EXPECT_TRUE(block.ok);
        EXPECT_TRUE(isSilent(block.audio));
        EXPECT_EQ(a->takeReads(), step.fromA);
        EXPECT_EQ(b->takeReads(), step.fromB);
        EXPECT_EQ(inMemory->takeReads(), Reads{});
    }
}

// The controller keeps spare readers of every source, made in the host's calls about it, so a
// clip assigned while the track plays has its reader at once and plays from the next block.
TEST_F(Renderer, ARegionAddedDuringPlaybackPlaysFromTheNextBlock)
{
    bind();
    const auto first = pattern(48000, 4), second = pattern(48000, 5);
    const auto clip = addClip(audioOf({first}), span(0.0, 0.0, 1.0));
    analyse(clip.source);
    setTrim(clip, false);
    start();
    EXPECT_TRUE(renderBlock(0).ok);

    const auto source = addSource(audioOf({second}));
    const auto modification = document->createModification(source);
    const auto region = document->createRegion(modification, span(0.0, 0.0, 1.0));
    analyse(source);
    instance->addToPlaybackRenderer(region);
    setTrim({source, modification, region}, false);

    const auto block = renderBlock(512);
    ASSERT_TRUE(block.ok);
    expectTrack(block.audio, 512,
                [&](int, juce::int64 t) { return sampleAt(first, t) + sampleAt(second, t); });
}

// A clip not in memory plays through a reader; when the host changes its samples the reader
// is replaced, so the new audio plays and not the old read-ahead.
TEST_F(Renderer, NewSamplesFromTheHostPlayThroughANewReader)
{
    bind();
    const auto before = pattern(48000, 6), after = pattern(48000, 7);
    auto memory = memoryAudio({before}, rate);
    auto audio = std::make_shared<arahost::TestAudioProvider>(memory);
    const auto clip = addClip(audio, span(0.0, 0.0, 1.0));
    start();
    waitForReadAhead(*audio);
    const auto first = renderBlock(0);
    EXPECT_TRUE(first.ok);
    expectTrack(first.audio, 0, [&](int, juce::int64 t) { return sampleAt(before, t); });

    juce::AudioBuffer<float> changed(1, 48000);
    std::copy(after.begin(), after.end(), changed.getWritePointer(0));
    memory->replaceContent(std::move(changed));
    document->notifyContentChanged(clip.source, ARA::ContentUpdateScopes::samplesAreAffected());

    Block block;
    for (const auto deadline = juce::Time::getMillisecondCounter() + vorntest::patienceMs;
         juce::Time::getMillisecondCounter() < deadline;)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        block = renderBlock(0);
        if (block.ok)
            break;
    }
    ASSERT_TRUE(block.ok);
    expectTrack(block.audio, 0, [&](int, juce::int64 t) { return sampleAt(after, t); });
}

// Two overlapping stereo clips with every silence cut, bounced offline through the processor.
TEST_F(Renderer, AnOfflineBounceIsTheSameInAnyBlockSizeAndIsTheGatedAudio)
{
    constexpr int length = 96000;
    std::vector<std::vector<float>> clipA(2), clipB(2);
    for (int c = 0; c < 2; ++c)
    {
        clipA[static_cast<size_t>(c)] = pattern(length, c);
        clipB[static_cast<size_t>(c)] = pattern(length, 7 + c);
        for (int i = 0; i < length; ++i)
        {
            // Sounds of 150 ms every 650 ms in a, of 200 ms every 800 ms in b; hum in between.
            if (i % 31200 >= 7200)
                clipA[static_cast<size_t>(c)][static_cast<size_t>(i)] *= 0.001f;
            if (i % 38400 >= 9600)
                clipB[static_cast<size_t>(c)][static_cast<size_t>(i)] *= 0.001f;
        }
    }
    bind();
    const auto a = addClip(audioOf(clipA), span(0.25, 0.1, 1.5));
    const auto b = addClip(audioOf(clipB), span(1.0, 0.0, 1.0));
    for (const auto& clip : {a, b})
    {
        analyse(clip.source);
        setTrim(clip, true, true);
        ASSERT_GT(plugIn(clip.modification)->copySegments()->size(), 2u);
    }

    // The expected track: each clip gated in one piece, placed, and added in the track's order.
    const auto gated = [&](const Clip& clip, std::vector<std::vector<float>> channels)
    {
        const auto segments = plugIn(clip.modification)->copySegments();
        for (auto& channel : channels)
            vorn::applyGate(channel.data(), length, 0, *segments, 240);
        return channels;
    };
    const auto gatedA = gated(a, clipA), gatedB = gated(b, clipB);
    const auto expected = [&](int c, juce::int64 t)
    {
        const auto ch = static_cast<size_t>(c);
        const float fromA =
            t >= 12000 && t < 12000 + 72000 ? sampleAt(gatedA[ch], t - 12000 + 4800) : 0.f;
        const float fromB = t >= 48000 && t < 96000 ? sampleAt(gatedB[ch], t - 48000) : 0.f;
        return fromA + fromB;
    };

    constexpr int trackLength = 110000;
    for (const int size : {64, 512, 4096})
    {
        SCOPED_TRACE(size);
        bind(2, size);
        instance->addToPlaybackRenderer(a.region);
        instance->addToPlaybackRenderer(b.region);
        start();
        transport->setPositionInSamples(0);
        transport->setPlaying(true);
        expectTrack(transport->render(trackLength), 0, expected);
    }
}

// Depth, room tone and hearing the cuts, in any block size: the track is the clip gated in one
// piece with the same sound in its cuts, the room tone the clip's own at the same positions.
TEST_F(Renderer, EachWayOfSoundingTheCutsIsTheGatedAudioInAnyBlockSize)
{
    constexpr int length = 192000;
    std::vector<std::vector<float>> clip(2);
    for (int c = 0; c < 2; ++c)
    {
        auto& channel = clip[static_cast<size_t>(c)];
        channel = pattern(length, c);
        for (int i = 0; i < length; ++i)
            if (i % 76800 >= 14400) // 0.3 s of sound every 1.6 s, a quiet room in between
                channel[static_cast<size_t>(i)] *= 0.001f;
    }
    bind();
    const auto a = addClip(audioOf(clip), span(0.0, 0.0, 4.0));
    analyse(a.source);
    const auto tone = plugIn(a.source)->copyRoomTone();
    ASSERT_NE(tone, nullptr);

    struct Sound
    {
        const char* name;
        float depthDb;
        bool roomTone;
        bool cutsOnly;
    };
    for (const auto& sound :
         {Sound{"depth -20 dB", -20.0f, false, false}, Sound{"room tone", -61.0f, true, false},
          Sound{"the cuts alone", -61.0f, false, true},
          Sound{"the cuts alone, depth -20 dB", -20.0f, false, true}})
    {
        SCOPED_TRACE(sound.name);
        auto controls = plugIn(a.modification)->getControls();
        controls.trimOn = true;
        controls.allSilences = true;
        controls.depthDb = sound.depthDb;
        controls.roomTone = sound.roomTone;
        plugIn(a.modification)->setControls(controls);
        controller()->timerCallback(); // the segments follow
        const auto segments = plugIn(a.modification)->copySegments();
        ASSERT_GT(segments->size(), 2u);

        auto expected = clip;
        std::vector<float> fill(length);
        for (int c = 0; c < 2; ++c)
        {
            if (sound.roomTone)
                vorn::renderRoomTone(*tone, c, fill.data(), length, 0);
            const vorn::CutSound cut{vorn::cutGain(sound.depthDb, sound.roomTone), sound.cutsOnly,
                                     sound.roomTone ? fill.data() : nullptr};
            vorn::applyGate(expected[static_cast<size_t>(c)].data(), length, 0, *segments, 240,
                            cut);
        }
        for (const int size : {64, 512, 4096})
        {
            SCOPED_TRACE(size);
            bind(2, size);
            processor->setListeningToCuts(sound.cutsOnly);
            instance->addToPlaybackRenderer(a.region);
            start();
            transport->setPositionInSamples(0);
            transport->setPlaying(true);
            expectTrack(transport->render(length), 0,
                        [&](int c, juce::int64 t)
                        { return sampleAt(expected[static_cast<size_t>(c)], t); });
        }
    }
}

// The host's audio, slow at moments a seeded draw picks: some reads take longer than any
// read-ahead could wait for.
class SometimesSlowAudio : public arahost::AudioProvider
{
public:
    explicit SometimesSlowAudio(std::shared_ptr<arahost::AudioProvider> wrapped)
        : inner(std::move(wrapped))
    {
    }
    int getNumChannels() const override { return inner->getNumChannels(); }
    double getSampleRate() const override { return inner->getSampleRate(); }
    juce::int64 getNumSamples() const override { return inner->getNumSamples(); }
    bool read(float* const* channels, juce::int64 position, int numSamples) override
    {
        bool slow = false;
        {
            const std::lock_guard<std::mutex> lock(drawLock);
            slow = draw(random) < 0.2;
        }
        if (slow)
            juce::Thread::sleep(250);
        return inner->read(channels, position, numSamples);
    }

private:
    const std::shared_ptr<arahost::AudioProvider> inner;
    std::mutex drawLock;
    std::mt19937 random{19};
    std::uniform_real_distribution<double> draw{0.0, 1.0};
};

// Offline, through the host's reader (the clip is not held in memory), every sample arrives
// however slow the host is, and a bounce that cannot read a clip says so.
TEST_F(Renderer, AnOfflineBounceDeliversEverySampleOrReportsItIsIncomplete)
{
    constexpr int length = 480000;
    constexpr int transportBlock = 16384;
    const std::vector<std::vector<float>> channels{pattern(length, 3), pattern(length, 4)};

    bind(2, transportBlock);
    addClip(std::make_shared<SometimesSlowAudio>(memoryAudio(channels, rate)),
            span(0.0, 0.0, length / rate));
    start();
    transport->setPlaying(true);
    const auto track = transport->render(length);
    expectTrack(track, 0,
                [&](int c, juce::int64 t)
                { return sampleAt(channels[static_cast<size_t>(c)], t); });
    EXPECT_EQ(processor->getIncompleteOfflineBlocks(), 0);

    bind(2, transportBlock);
    auto failing = audioOf(channels);
    failing->failFrom(length / 2);
    addClip(failing, span(0.0, 0.0, length / rate));
    start();
    transport->setPlaying(true);
    transport->render(length);
    EXPECT_GT(processor->getIncompleteOfflineBlocks(), 0);
}

} // namespace
