// The playback renderer's cost for a busy track next to a plain copy of the same samples,
// measured in the same run so the ratio holds on a shared, noisy machine. Sixteen stereo clips
// of ten seconds at 48 kHz, all kept in memory and all playing at once, rendered in blocks of
// 128 samples, their cuts silent and again filled with their room tone. Target: each within
// 1.5x of the copy.
#include "ara/ObjectsByRef.h"
#include "ara/VornAudioModification.h"
#include "ara/VornAudioSource.h"
#include "ara/VornDocumentController.h"
#include "ara/VornPlaybackRenderer.h"
#include "platform/ara/host/Document.h"
#include "processor/InProcessEntry.h"
#include "processor/PluginProcessor.h"

#include "bench/ClipAudio.h"
#include "bench/RatioReporter.h"
#include "bench/ScratchHome.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <thread>

namespace
{

using benchclips::clipLength;
using benchclips::rate;
// The clip length is a whole number of blocks, 480000 / 128 = 3750, so the block loops below reach
// the last sample with no partial block left over.
constexpr int blockSize = 128;
constexpr int numClips = 16;

// One document with sixteen analysed clips on one instance's track.
struct Track
{
    // The order matters: the clock is replaced before any source exists, the regions are on the
    // renderer before the analysis is awaited, and the processor is prepared last, once the
    // segments are in place.
    Track()
    {
        controller()->setClock([this] { return now; });
        for (int k = 0; k < numClips; ++k)
        {
            arahost::SourceOptions options;
            options.audio = std::make_shared<benchclips::ClipAudio>(k * 101);
            const auto source = document.createSource(options);
            document.enableSampleAccess(source, true);
            const auto modification = document.createModification(source);
            // Only the durations are set, so every region keeps the same default start and all
            // sixteen clips overlap for their full ten seconds.
            arahost::RegionOptions where;
            where.durationInPlaybackTime = where.durationInModificationTime = 10.0;
            regions.push_back(document.createRegion(modification, where));
            sources.push_back(vornara::objectOf(document.plugInRef(source)));
        }
        instance = document.bind(vornentry::binding(processor), {});
        for (const auto& region : regions)
            instance->addToPlaybackRenderer(region);

        // The controller reads this variable as its clock, so the quiet period passes at once
        // instead of being slept through.
        now += vornara::VornDocumentController::quietPeriodMs;
        for (int tick = 0; tick < 5; ++tick)
            controller()->timerCallback();
        // Waits for the end of each read and also for the cache, because copySixteenClips
        // dereferences the caches unchecked.
        for (auto* source : sources)
            while (*source->reading || source->copyCache() == nullptr)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        controller()->timerCallback(); // segments

        processor.setRateAndBufferSizeDetails(rate, blockSize);
        processor.prepareToPlay(rate, blockSize);
    }

    ~Track() { processor.releaseResources(); }

    vornara::VornDocumentController* controller()
    {
        return vornara::controllerOf(document.getControllerRef());
    }

    // Declared ahead of the document so that it outlives it: the controller's clock reads this
    // member through the captured pointer.
    juce::uint32 now = 1000;
    arahost::Document document{createARAFactory()};
    VornProcessor processor; // goes before the document
    arahost::Instance* instance = nullptr;
    std::vector<arahost::Region> regions;
    std::vector<VornAudioSource*> sources;
};

// Built on the first call, which comes from a benchmark's setup, so the analysis stays out of the
// timed loops and one track serves all the runs.
Track& track()
{
    static Track t;
    return t;
}

// Changes one field on a copy of each modification's current controls, which leaves the other
// settings as they were.
void fillWithRoomTone(bool on)
{
    for (auto* source : track().sources)
        for (auto* modification : source->getAudioModifications<VornAudioModification>())
        {
            auto controls = modification->getControls();
            controls.roomTone = on;
            modification->setControls(controls);
        }
}

void renderSixteenClips(benchmark::State& state)
{
    const bool roomTone = state.range(0) != 0;
    // Without a tone to fill with, this run would not measure what its name says, so it ends in an
    // error.
    if (roomTone)
        for (auto* source : track().sources)
            if (source->copyRoomTone() == nullptr)
                state.SkipWithError("a clip has no room tone");
    fillWithRoomTone(roomTone);
    auto* renderer = track().processor.getPlaybackRenderer<VornPlaybackRenderer>();
    juce::AudioBuffer<float> output(2, blockSize);
    juce::AudioPlayHead::PositionInfo position;
    position.setIsPlaying(true);
    bool complete = true;
    for (auto _ : state)
    {
        for (juce::int64 at = 0; at + blockSize <= clipLength; at += blockSize)
        {
            position.setTimeInSamples(at);
            // The render call stands left of && so that it still runs after a failed block; the
            // other way round, the remaining blocks would be skipped and the time would look too
            // short.
            complete =
                renderer->processBlock(output, juce::AudioProcessor::Realtime::yes, position) &&
                complete;
            benchmark::DoNotOptimize(output.getReadPointer(0));
        }
        benchmark::ClobberMemory();
    }
    // The track is shared, so the setting is switched off again for whatever runs next.
    fillWithRoomTone(false);
    if (!complete)
        state.SkipWithError("a block could not render every clip");
}

void copySixteenClips(benchmark::State& state)
{
    // Holding the pointers keeps the caches alive and their lookup out of the timing.
    std::vector<std::shared_ptr<vornara::AudioCache>> caches;
    for (auto* source : track().sources)
        caches.push_back(source->copyCache());
    juce::AudioBuffer<float> output(2, blockSize);
    const auto bytes = sizeof(float) * blockSize;
    for (auto _ : state)
    {
        for (juce::int64 at = 0; at + blockSize <= clipLength; at += blockSize)
        {
            // Each clip overwrites the one before, with no mixing: 16 clips x 2 channels x 512
            // bytes, or 16384 bytes a block.
            for (const auto& cache : caches)
                for (int c = 0; c < 2; ++c)
                    std::memcpy(output.getWritePointer(c),
                                cache->channels[static_cast<size_t>(c)].data() + at, bytes);
            benchmark::DoNotOptimize(output.getReadPointer(0));
        }
        benchmark::ClobberMemory();
    }
}

BENCHMARK(copySixteenClips)->Unit(benchmark::kMillisecond);
// The argument name becomes part of the reported name, as in "renderSixteenClips/roomTone:0". The
// strings in main must match it exactly, since the reporter leaves out a ratio whose names it has
// not seen.
BENCHMARK(renderSixteenClips)->ArgName("roomTone")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const ScratchHome home;
    const juce::ScopedJuceInitialiser_GUI juce;
    // The targets are only printed beside the ratios; missing one does not change the exit code.
    return runWithRatios(argc, argv,
                         {{"renderSixteenClips/roomTone:0", "copySixteenClips", 1.5},
                          {"renderSixteenClips/roomTone:1", "copySixteenClips", 1.5}});
}
