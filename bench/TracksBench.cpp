// Eight tracks of one document played at once, each on an audio thread of its own, next to each
// track played alone and a plain copy of the samples it plays, all in the same run so the ratios
// hold on a shared, noisy machine. Every track is a plug-in instance with eight stereo clips of
// thirty seconds at 48 kHz, all kept in memory, analysed and playing at once, in realtime blocks of
// 128 samples; two recordings of every even track are on the next track too. Targets: each track
// among the eight within 1.2x of itself alone (the tracks do not hold each other up) and within
// 1.5x of its copy.
#include "ara/ObjectsByRef.h"
#include "ara/VornAudioModification.h"
#include "ara/VornAudioSource.h"
#include "ara/VornDocumentController.h"
#include "ara/VornPlaybackRenderer.h"
#include "platform/ara/host/Document.h"
#include "processor/InProcessEntry.h"
#include "processor/PluginProcessor.h"

#include "bench/ClipAudio.h"
#include "bench/PinnedThreads.h"
#include "bench/ScratchHome.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <numeric>
#include <string>
#include <thread>

namespace
{

using benchclips::rate;
// Long enough that one track's clips do not fit in the machine's last-level cache: alone, as among
// eight, a track plays its samples from memory.
constexpr auto clipLength = static_cast<juce::int64>(30 * rate);
constexpr int blockSize = 128;
constexpr int blocksPerPass = static_cast<int>(clipLength / blockSize);
constexpr int numTracks = 8;
constexpr int clipsPerTrack = 8;
constexpr int sharedPerPair = 2; // recordings an even track shares with the next one
constexpr double aloneTarget = 1.2;
constexpr double copyTarget = 1.5;

// A duplicated track, or comped takes: an odd track starts with its neighbour's recordings.
int recordingOf(int track, int clip)
{
    if (track % 2 == 1 && clip < sharedPerPair)
        return recordingOf(track - 1, clip);
    return track * clipsPerTrack + clip;
}

// The host's transport as one track's audio thread sees it: playing, at the block's start.
class BlockPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setTimeInSamples(at);
        info.setIsPlaying(true);
        return info;
    }

    juce::int64 at = 0;
};

// One instance on its track, with what its audio thread plays into.
struct TrackParts
{
    VornProcessor processor;
    BlockPlayHead playHead;
    juce::AudioBuffer<float> output{2, blockSize};
    juce::MidiBuffer midi;
    arahost::Instance* instance = nullptr;
    std::vector<arahost::Modification> modifications;
    std::vector<std::shared_ptr<vornara::AudioCache>> caches; // what its clips play, for the copy
};

// The document with its eight analysed tracks, prepared to play, and their audio threads.
class Session
{
public:
    Session() : threads(numTracks)
    {
        controller()->setClock([this] { return now; });
        std::map<int, arahost::Source> sources;
        for (int t = 0; t < numTracks; ++t)
        {
            auto& track = tracks[static_cast<size_t>(t)];
            track.instance = document.bind(vornentry::binding(track.processor), {});
            for (int c = 0; c < clipsPerTrack; ++c)
            {
                const int recording = recordingOf(t, c);
                if (sources.count(recording) == 0)
                {
                    arahost::SourceOptions options;
                    options.audio =
                        std::make_shared<benchclips::ClipAudio>(recording * 101, clipLength);
                    sources[recording] = document.createSource(options);
                    document.enableSampleAccess(sources[recording], true);
                }
                const auto modification = document.createModification(sources[recording]);
                arahost::RegionOptions where;
                where.durationInPlaybackTime = where.durationInModificationTime =
                    static_cast<double>(clipLength) / rate;
                // As ARA 2 hosts do, every region is on its track before the plug-in is active.
                track.instance->addToPlaybackRenderer(document.createRegion(modification, where));
                track.modifications.push_back(modification);
            }
        }
        for (const auto& entry : sources)
            recordings.push_back(vornara::objectOf(document.plugInRef(entry.second)));
        analyse();
        for (auto& track : tracks)
        {
            for (const auto& modification : track.modifications)
                track.caches.push_back(vornara::objectOf(document.plugInRef(modification))
                                           ->getAudioSource<VornAudioSource>()
                                           ->copyCache());
            track.processor.setRateAndBufferSizeDetails(rate, blockSize);
            track.processor.setNonRealtime(false);
            track.processor.setPlayHead(&track.playHead);
            track.processor.prepareToPlay(rate, blockSize);
        }
    }

    ~Session()
    {
        for (auto& track : tracks)
        {
            track.processor.releaseResources();
            track.instance->release();
        }
    }

    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // False when the analysis did not finish in time.
    bool ready = false;

    // Every block of the clips through the instance, as its host's audio thread calls it.
    void play(int t)
    {
        auto& track = tracks[static_cast<size_t>(t)];
        for (int block = 0; block < blocksPerPass; ++block)
        {
            track.playHead.at = static_cast<juce::int64>(block) * blockSize;
            track.processor.processBlock(track.output, track.midi);
            benchmark::DoNotOptimize(track.output.getReadPointer(0));
        }
        benchmark::ClobberMemory();
    }

    // The plainest program that moves the same samples: each clip's block copied out of memory.
    void copy(int t)
    {
        auto& track = tracks[static_cast<size_t>(t)];
        const auto bytes = sizeof(float) * blockSize;
        for (juce::int64 at = 0; at + blockSize <= clipLength; at += blockSize)
        {
            for (const auto& cache : track.caches)
                for (int c = 0; c < 2; ++c)
                    std::memcpy(track.output.getWritePointer(c),
                                cache->channels[static_cast<size_t>(c)].data() + at, bytes);
            benchmark::DoNotOptimize(track.output.getReadPointer(0));
        }
        benchmark::ClobberMemory();
    }

    // The plainest program that does a track's work: each clip's block mixed into the track's
    // block, the first copied, the others added.
    void mix(int t)
    {
        auto& track = tracks[static_cast<size_t>(t)];
        for (juce::int64 at = 0; at + blockSize <= clipLength; at += blockSize)
        {
            bool first = true;
            for (const auto& cache : track.caches)
            {
                for (int c = 0; c < 2; ++c)
                {
                    const float* samples = cache->channels[static_cast<size_t>(c)].data() + at;
                    if (first)
                        juce::FloatVectorOperations::copy(track.output.getWritePointer(c), samples,
                                                          blockSize);
                    else
                        juce::FloatVectorOperations::add(track.output.getWritePointer(c), samples,
                                                         blockSize);
                }
                first = false;
            }
            benchmark::DoNotOptimize(track.output.getReadPointer(0));
        }
        benchmark::ClobberMemory();
    }

    // Blocks of one pass, the track played alone, in which its renderer could not play every
    // clip: those blocks did less than the copy does.
    int blocksMissingAClip(int t)
    {
        auto& track = tracks[static_cast<size_t>(t)];
        auto* renderer = track.processor.getPlaybackRenderer<VornPlaybackRenderer>();
        juce::AudioPlayHead::PositionInfo position;
        position.setIsPlaying(true);
        int missing = 0;
        for (int block = 0; block < blocksPerPass; ++block)
        {
            position.setTimeInSamples(static_cast<juce::int64>(block) * blockSize);
            if (!renderer->processBlock(track.output, juce::AudioProcessor::Realtime::yes,
                                        position))
                ++missing;
        }
        return missing;
    }

    PinnedThreads threads;

private:
    vornara::VornDocumentController* controller()
    {
        return vornara::controllerOf(document.getControllerRef());
    }

    bool analysed()
    {
        for (auto* recording : recordings)
            if (*recording->reading || recording->copyCache() == nullptr)
                return false;
        for (auto& track : tracks)
            for (const auto& modification : track.modifications)
                if (vornara::objectOf(document.plugInRef(modification))->copySegments() == nullptr)
                    return false;
        return true;
    }

    void analyse()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (!(ready = analysed()) && std::chrono::steady_clock::now() < deadline)
        {
            now += vornara::VornDocumentController::quietPeriodMs;
            for (int tick = 0; tick < 5; ++tick)
                controller()->timerCallback();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    juce::uint32 now = 1000;
    arahost::Document document{createARAFactory()};
    std::array<TrackParts, numTracks> tracks; // go before the document
    std::vector<VornAudioSource*> recordings;
};

Session* session = nullptr;

std::vector<int> allTracks()
{
    std::vector<int> all(numTracks);
    std::iota(all.begin(), all.end(), 0);
    return all;
}

// Each iteration is one pass of the clips on every chosen thread; its time is the CPU time
// of the slowest of them, and each track's CPU and wall-clock time per block go into counters of
// its own.
void timePasses(benchmark::State& state, const std::vector<int>& which, void (Session::*pass)(int))
{
    if (!session->ready)
    {
        state.SkipWithError("the clips were not analysed in time");
        return;
    }
    std::vector<double> total(numTracks, 0.0), totalWall(numTracks, 0.0);
    for (auto _ : state)
    {
        const auto& spent = session->threads.run(which, [pass](int t) { (session->*pass)(t); });
        state.SetIterationTime(*std::max_element(spent.begin(), spent.end()));
        for (const int t : which)
        {
            total[static_cast<size_t>(t)] += spent[static_cast<size_t>(t)];
            totalWall[static_cast<size_t>(t)] +=
                session->threads.wallSeconds()[static_cast<size_t>(t)];
        }
    }
    const double blocks = static_cast<double>(state.iterations()) * blocksPerPass;
    for (const int t : which)
    {
        state.counters["us" + std::to_string(t)] = 1e6 * total[static_cast<size_t>(t)] / blocks;
        state.counters["wall" + std::to_string(t)] =
            1e6 * totalWall[static_cast<size_t>(t)] / blocks;
    }
}

void renderEightTracks(benchmark::State& state)
{
    timePasses(state, allTracks(), &Session::play);
}

void renderOneTrack(benchmark::State& state)
{
    timePasses(state, {static_cast<int>(state.range(0))}, &Session::play);
}

void copyOneTrack(benchmark::State& state)
{
    timePasses(state, {static_cast<int>(state.range(0))}, &Session::copy);
}

// Not a target: how much eight copies at once hold each other up, which is the machine's share.
void copyEightTracks(benchmark::State& state)
{
    timePasses(state, allTracks(), &Session::copy);
}

// Not targets: a plain mix alone and the eight at once, the floors for the eight tracks.
void mixOneTrack(benchmark::State& state)
{
    timePasses(state, {static_cast<int>(state.range(0))}, &Session::mix);
}

void mixEightTracks(benchmark::State& state)
{
    timePasses(state, allTracks(), &Session::mix);
}

BENCHMARK(renderEightTracks)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(mixEightTracks)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(mixOneTrack)
    ->ArgName("track")
    ->DenseRange(0, numTracks - 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(renderOneTrack)
    ->ArgName("track")
    ->DenseRange(0, numTracks - 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(copyOneTrack)
    ->ArgName("track")
    ->DenseRange(0, numTracks - 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(copyEightTracks)->UseManualTime()->Unit(benchmark::kMillisecond);

std::string loadAverage()
{
    double load[3] = {0.0, 0.0, 0.0};
    if (getloadavg(load, 3) != 3)
        return "unknown";
    char text[64];
    std::snprintf(text, sizeof(text), "%.2f %.2f %.2f", load[0], load[1], load[2]);
    return text;
}

// The usual table, then per track its CPU time per block among the eight, alone and as a copy,
// the two ratios with the worst of each against its target, and the machine's load. Beside them,
// not targets: the track alone against its copy (what the renderer costs with no one else), eight
// copies at once against one (what the machine's memory alone holds up), and the eight tracks'
// wall-clock time against their CPU time (above 1: a track waited, or the machine ran others).
class TracksReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs)
        {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            for (const auto& counter : run.counters)
            {
                const auto key = run.run_name.function_name + "/" + counter.first;
                auto& sum = figures[key];
                sum.first += counter.second.value;
                sum.second += 1;
            }
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nCPU time per block of 128 samples, microseconds (load average %s)\n",
                    loadAverage().c_str());
        std::printf("%-6s %8s %8s %8s %12s %12s %12s %12s %12s %12s %12s\n", "track", "eight",
                    "alone", "copy", "eight/alone", "eight/copy", "alone/copy", "copies 8/1",
                    "mixes 8/1", "eight/mix 8", "wall/CPU 8");
        double worstAlone = 0.0, worstCopy = 0.0, worstMix = 0.0, floorAlone = 0.0, floorCopy = 0.0;
        bool complete = true;
        for (int t = 0; t < numTracks; ++t)
        {
            const auto us = "/us" + std::to_string(t);
            const double eight = figure("renderEightTracks" + us);
            const double alone = figure("renderOneTrack" + us);
            const double copy = figure("copyOneTrack" + us);
            const double copies = figure("copyEightTracks" + us);
            const double mixes = figure("mixEightTracks" + us);
            const double mixAlone = figure("mixOneTrack" + us);
            if (eight <= 0.0 || alone <= 0.0 || copy <= 0.0)
            {
                complete = false;
                continue;
            }
            worstAlone = std::max(worstAlone, eight / alone);
            worstCopy = std::max(worstCopy, eight / copy);
            worstMix = std::max(worstMix, mixes > 0.0 ? eight / mixes : 0.0);
            const double mixesSlowdown = mixAlone > 0.0 ? mixes / mixAlone : 0.0;
            floorAlone = std::max(floorAlone, mixesSlowdown);
            floorCopy = std::max(floorCopy, mixes / copy);
            std::printf("%-6d %8.3f %8.3f %8.3f %12.3f %12.3f %12.3f %12.3f %12.3f %12.3f %12.3f\n",
                        t, eight, alone, copy, eight / alone, eight / copy, alone / copy,
                        copies > 0.0 ? copies / copy : 0.0, mixesSlowdown,
                        mixes > 0.0 ? eight / mixes : 0.0,
                        figure("renderEightTracks/wall" + std::to_string(t)) / eight);
        }
        if (!complete)
        {
            std::printf("not every track was measured three ways: no ratios\n");
            return;
        }
        const auto verdict = [](double ratio, double target)
        { return ratio <= target ? "met" : "NOT met"; };
        std::printf("worst eight/alone = %.3f (target at most %.1f: %s; floor %.3f, eight plain "
                    "mixes at once against one alone)\n",
                    worstAlone, aloneTarget, verdict(worstAlone, aloneTarget), floorAlone);
        std::printf("worst eight/copy = %.3f (target at most %.1f: %s; floor %.3f, eight plain "
                    "mixes at once against the copy)\n",
                    worstCopy, copyTarget, verdict(worstCopy, copyTarget), floorCopy);
        std::printf("worst eight/mix 8 = %.3f (the eight tracks against eight plain mixes at once, "
                    "the plainest program that does their work)\n",
                    worstMix);
    }

private:
    double figure(const std::string& key) const
    {
        const auto found = figures.find(key);
        return found == figures.end() ? 0.0 : found->second.first / found->second.second;
    }

    std::map<std::string, std::pair<double, int>> figures; // sums over repetitions, and counts
};

} // namespace

int main(int argc, char** argv)
{
    const ScratchHome home;
    const juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize(&argc, argv);
    std::printf("load average at the start %s\n", loadAverage().c_str());
    Session tracks;
    session = &tracks;
    if (tracks.threads.sharesCores)
        std::printf("fewer cores than tracks: some tracks take turns on a core\n");
    std::printf("%d recordings on two tracks each; blocks of one pass that missed a clip:",
                numTracks / 2 * sharedPerPair);
    for (int t = 0; t < numTracks; ++t)
        std::printf(" %d", tracks.blocksMissingAClip(t));
    std::printf(" (of %d per track)\n", blocksPerPass);
    TracksReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
