// Several tracks of one document, each its own plug-in instance, as a DAW plays them: the
// recordings shared between tracks, the clips given to the instances before the host prepares
// them, each track rendered on its own thread.
#include "tests/ara/RendererFixture.h"
#include "tests/support/AllocationCounter.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace
{

using vorntest::pattern;

class Tracks : public vorntest::DocumentFixture
{
protected:
    static constexpr double rate = 48000.0;
    static constexpr int blockSize = 128;

    struct Track
    {
        std::unique_ptr<VornProcessor> processor;
        arahost::Instance* instance = nullptr;
        std::unique_ptr<arahost::Transport> transport;
        arahost::Track lane; // its region sequence

        VornPlaybackRenderer& renderer() const
        {
            return *processor->getPlaybackRenderer<VornPlaybackRenderer>();
        }
    };

    void TearDown() override
    {
        for (auto& track : tracks)
        {
            track.transport.reset();
            track.instance->release();
            track.processor.reset();
        }
        tracks.clear();
        DocumentFixture::TearDown();
    }

    void addTracks(int count, bool realtime)
    {
        for (int t = 0; t < count; ++t)
        {
            Track track;
            track.processor = std::make_unique<VornProcessor>();
            track.instance = document->bind(vornentry::binding(*track.processor), {});
            ASSERT_NE(track.instance, nullptr);
            if (!tracks.empty())
                track.lane = document->createTrack("Track " + juce::String(t + 1));
            track.transport = std::make_unique<arahost::Transport>(
                *track.processor, arahost::TransportOptions{rate, blockSize, realtime});
            tracks.push_back(std::move(track));
        }
    }

    // The host activates the instances only once it has given them their clips.
    void prepareAll()
    {
        for (auto& track : tracks)
            track.transport->prepare();
    }

    // The recording on every track, from the timeline's start, each its own edit of it.
    arahost::Source shareOnEveryTrack(std::shared_ptr<arahost::AudioProvider> audio)
    {
        const double seconds = static_cast<double>(audio->getNumSamples()) / rate;
        const auto source = addSource(std::move(audio));
        for (auto& track : tracks)
        {
            const auto modification = document->createModification(source);
            arahost::RegionOptions where;
            where.durationInPlaybackTime = where.durationInModificationTime = seconds;
            where.track = track.lane;
            track.instance->addToPlaybackRenderer(document->createRegion(modification, where));
        }
        return source;
    }

    static std::shared_ptr<arahost::MemoryAudioProvider>
    audioOf(std::vector<std::vector<float>> channels)
    {
        return memoryAudio(std::move(channels), rate);
    }

    // Reads and analyses a source, with the controller's timer ticking on its own as well.
    void analyseNow(arahost::Source source)
    {
        now += vornara::VornDocumentController::quietPeriodMs;
        auto* s = plugIn(source);
        for (int tick = 0; tick < 5 && s->needsReading; ++tick)
            controller()->timerCallback();
        ASSERT_TRUE(waitFor([&] { return !*s->reading; }));
        controller()->timerCallback();
        ASSERT_TRUE(s->isAnalysed());
    }

    void trimOff(arahost::Source source)
    {
        for (auto* modification : plugIn(source)->getAudioModifications<VornAudioModification>())
        {
            auto controls = modification->getControls();
            controls.trimOn = false;
            modification->setControls(controls);
        }
        controller()->timerCallback();
    }

    static juce::AudioPlayHead::PositionInfo playingAt(juce::int64 position)
    {
        juce::AudioPlayHead::PositionInfo info;
        info.setTimeInSamples(position);
        info.setIsPlaying(true);
        return info;
    }

    // Whether the block from `position` holds exactly those samples on both channels.
    static bool holds(const juce::AudioBuffer<float>& block, const std::vector<float>& samples,
                      juce::int64 position)
    {
        for (int c = 0; c < block.getNumChannels(); ++c)
            for (int i = 0; i < block.getNumSamples(); ++i)
            {
                const auto at = static_cast<size_t>(position + i);
                if (block.getSample(c, i) != (at < samples.size() ? samples[at] : 0.0f))
                    return false;
            }
        return true;
    }

    std::vector<Track> tracks;
};

// Every track gets what it needs to play a recording it shares with the others, whatever was
// read first, however the tracks are rendered.
TEST_F(Tracks, ARecordingOnEveryTrackPlaysOnEachOfThem)
{
    struct Row
    {
        const char* name;
        bool inMemory, realtime;
    };
    const Row rows[] = {
        {"read through the host, offline", false, false},
        {"read through the host, in real time", false, true},
        {"in memory, offline", true, false},
        {"in memory, in real time", true, true},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        addTracks(4, row.realtime);
        const auto samples = pattern(24000, 3);
        const auto source = shareOnEveryTrack(audioOf({samples}));
        prepareAll();
        if (row.inMemory)
        {
            analyseNow(source);
            ASSERT_NE(plugIn(source)->copyCache(), nullptr);
        }
        trimOff(source);

        const auto realtime =
            row.realtime ? juce::AudioProcessor::Realtime::yes : juce::AudioProcessor::Realtime::no;
        for (size_t t = 0; t < tracks.size(); ++t)
        {
            juce::AudioBuffer<float> block(2, blockSize);
            bool ok = false;
            const auto play = [&]
            {
                std::thread audio(
                    [&]
                    { ok = tracks[t].renderer().processBlock(block, realtime, playingAt(4800)); });
                audio.join();
                return ok && holds(block, samples, 4800);
            };
            // In real time a block read through the host waits for nothing: its read-ahead
            // catches up after the first.
            EXPECT_TRUE(row.realtime && !row.inMemory ? waitFor(play) : play()) << "track " << t;
        }
    }
}

// Two tracks of one recording in memory, rendered at once on their own threads block after
// block: neither loses one to the other.
TEST_F(Tracks, TwoTracksOfOneRecordingRenderedAtOnceLoseNoBlock)
{
    addTracks(2, false);
    std::vector<float> samples = pattern(48000, 5);
    for (size_t i = 9600; i < 28800; ++i)
        samples[i] *= 0.0005f; // a pause to cut, so every block's gain is looked up
    const auto source = shareOnEveryTrack(audioOf({samples}));
    prepareAll();
    // The host edits once after activating the tracks.
    document->beginEditing();
    document->endEditing();
    analyseNow(source);

    // One track rendered alone says what every block must hold.
    constexpr int blocksPerLoop = 48000 / blockSize;
    std::vector<juce::AudioBuffer<float>> expected;
    std::thread reference(
        [&]
        {
            for (int b = 0; b < blocksPerLoop; ++b)
            {
                juce::AudioBuffer<float> block(2, blockSize);
                tracks[0].renderer().processBlock(block, juce::AudioProcessor::Realtime::yes,
                                                  playingAt(b * blockSize));
                expected.push_back(block);
            }
        });
    reference.join();

    constexpr int rounds = 40;
    std::atomic<int> lost{0};
    const auto play = [&](VornPlaybackRenderer& renderer)
    {
        juce::AudioBuffer<float> block(2, blockSize);
        for (int n = 0; n < rounds * blocksPerLoop; ++n)
        {
            const int b = n % blocksPerLoop;
            renderer.processBlock(block, juce::AudioProcessor::Realtime::yes,
                                  playingAt(b * blockSize));
            for (int c = 0; c < 2; ++c)
                if (!std::equal(block.getReadPointer(c), block.getReadPointer(c) + blockSize,
                                expected[static_cast<size_t>(b)].getReadPointer(c)))
                {
                    ++lost;
                    break;
                }
        }
    };
    std::thread first([&] { play(tracks[0].renderer()); });
    std::thread second([&] { play(tracks[1].renderer()); });
    first.join();
    second.join();
    EXPECT_EQ(lost, 0) << "of " << 2 * rounds * blocksPerLoop << " blocks";
}

// The host turns sample access off and on while the track plays in real time: the clip, read
// through the host, sounds again as soon as its read-ahead has caught up.
TEST_F(Tracks, AClipReadThroughTheHostSoundsSoonAfterAccessComesBack)
{
    controller()->setSampleAllocator({});
    addTracks(1, true);
    const auto samples = pattern(480000, 7);
    const auto source = shareOnEveryTrack(audioOf({samples}));
    prepareAll();
    trimOff(source);

    std::atomic<juce::int64> position{0};
    std::atomic<bool> stop{false};
    std::atomic<int> silentAfter{0}, blocksAfter{0};
    std::atomic<bool> counting{false};
    std::thread audio(
        [&]
        {
            juce::AudioBuffer<float> block(2, blockSize);
            while (!stop)
            {
                const auto at = position.load();
                tracks[0].renderer().processBlock(block, juce::AudioProcessor::Realtime::yes,
                                                  playingAt(at));
                if (counting)
                {
                    ++blocksAfter;
                    if (!holds(block, samples, at))
                        ++silentAfter;
                }
                position = at + blockSize;
                std::this_thread::sleep_for(std::chrono::microseconds(2667)); // real time
            }
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    document->enableSampleAccess(source, false);
    // Long enough for the read-ahead to move on while the host's samples may not be read.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    document->enableSampleAccess(source, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    counting = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    stop = true;
    audio.join();
    ASSERT_GT(blocksAfter, 20);
    EXPECT_EQ(silentAfter, 0) << "of " << blocksAfter
                              << " blocks from 200 ms after access came back";
}

// The host says a recording's samples changed: from the next block on, even in an offline
// bounce, the clip plays its new samples, as they are until they are analysed.
TEST_F(Tracks, NewSamplesPlayFromTheNextBlock)
{
    addTracks(1, false);
    std::vector<float> before = pattern(24000, 1);
    for (size_t i = 0; i < 12000; ++i)
        before[i] *= 0.0001f; // cut while the old samples are analysed
    const auto after = pattern(24000, 2);
    const auto provider = audioOf({before});
    const auto source = shareOnEveryTrack(provider);
    prepareAll();
    analyseNow(source);

    juce::AudioBuffer<float> changed(1, 24000);
    std::copy(after.begin(), after.end(), changed.getWritePointer(0));
    provider->replaceContent(std::move(changed));
    document->notifyContentChanged(source, ARA::ContentUpdateScopes::samplesAreAffected());

    juce::AudioBuffer<float> block(2, blockSize);
    bool ok = false;
    std::thread audio(
        [&]
        {
            ok = tracks[0].renderer().processBlock(block, juce::AudioProcessor::Realtime::no,
                                                   playingAt(4800));
        });
    audio.join();
    EXPECT_TRUE(ok);
    EXPECT_TRUE(holds(block, after, 4800));
}

// Sixteen audio threads try the document's processing lock at once, over and over: none of
// them allocates or frees.
TEST_F(Tracks, SixteenAudioThreadsTryTheProcessingLockWithoutTheHeap)
{
    const auto allocatedBefore = vorntest::allocations::allocated();
    const auto freedBefore = vorntest::allocations::freed();
    std::atomic<int> locked{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 16; ++t)
        threads.emplace_back(
            [&, t]
            {
                vorntest::allocations::countOnThisThread(true);
                for (int round = 0; round < 2000; ++round)
                {
                    const auto guard = controller()->getProcessingLock(t);
                    if (guard.isLocked())
                        ++locked;
                    std::this_thread::yield();
                }
                vorntest::allocations::countOnThisThread(false);
            });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(locked, 16 * 2000);
    EXPECT_EQ(vorntest::allocations::allocated() - allocatedBefore, 0);
    EXPECT_EQ(vorntest::allocations::freed() - freedBefore, 0);
}

} // namespace
