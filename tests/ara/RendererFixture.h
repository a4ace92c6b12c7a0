#pragma once

#include "ara/VornPlaybackRenderer.h"
#include "platform/ara/host/Transport.h"
#include "processor/InProcessEntry.h"
#include "processor/PluginProcessor.h"
#include "tests/support/DocumentFixture.h"

#include <thread>

namespace vorntest
{

// A clip as the host made it: its recording, its edit, and where it sits on the track.
struct Clip
{
    arahost::Source source;
    arahost::Modification modification;
    arahost::Region region;
};

// Never zero and different from sample to sample, so a misplaced or missing sample shows.
inline std::vector<float> pattern(int length, int seed)
{
    std::vector<float> samples(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i)
        samples[static_cast<size_t>(i)] =
            (0.1f + 0.0008f * static_cast<float>((i * 37 + seed * 101) % 1000)) *
            (i % 2 == 0 ? 1.0f : -1.0f);
    return samples;
}

// One host document with one plug-in instance bound to it as a playback renderer, at 48 kHz.
class RendererFixture : public DocumentFixture
{
protected:
    static constexpr double rate = 48000.0;
    static constexpr int blockSize = 512;

    void TearDown() override
    {
        unbind();
        DocumentFixture::TearDown();
    }

    // A fresh instance on a track of that many channels; prepared by the transport in start().
    void bind(int trackChannels = 2, int transportBlockSize = blockSize)
    {
        unbind();
        processor = std::make_unique<VornProcessor>();
        if (trackChannels != 2)
        {
            const auto set = trackChannels == 1
                                 ? juce::AudioChannelSet::mono()
                                 : juce::AudioChannelSet::discreteChannels(trackChannels);
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add(set);
            layout.outputBuses.add(set);
            ASSERT_TRUE(processor->setBusesLayout(layout));
        }
        instance = document->bind(vornentry::binding(*processor), {});
        ASSERT_NE(instance, nullptr);
        transport = std::make_unique<arahost::Transport>(
            *processor, arahost::TransportOptions{rate, transportBlockSize, false});
    }

    void unbind()
    {
        transport.reset();
        if (instance != nullptr)
            instance->release();
        processor.reset();
        instance = nullptr;
    }

    // The host's prepareToPlay: readers for the clips assigned so far.
    void start() { transport->prepare(); }

    VornPlaybackRenderer* renderer() const
    {
        return processor->getPlaybackRenderer<VornPlaybackRenderer>();
    }

    int trackChannels() const { return processor->getTotalNumOutputChannels(); }

    // Seconds of playback and modification time for a region; durations equal.
    static arahost::RegionOptions span(double playbackStart, double modificationStart,
                                       double duration)
    {
        arahost::RegionOptions o;
        o.startInPlaybackTime = playbackStart;
        o.durationInPlaybackTime = duration;
        o.startInModificationTime = modificationStart;
        o.durationInModificationTime = duration;
        return o;
    }

    // Reads and analyses a clip now. The transport runs the message loop, so the controller's
    // own timer ticks too: tick until the read has started rather than counting ticks.
    void analyse(arahost::Source source)
    {
        now += vornara::VornDocumentController::quietPeriodMs;
        auto* s = plugIn(source);
        for (int tick = 0; tick < 5 && s->needsReading; ++tick)
            controller()->timerCallback();
        ASSERT_FALSE(s->needsReading);
        ASSERT_TRUE(waitFor([&] { return !*s->reading; }));
        controller()->timerCallback();
        ASSERT_NE(s->copyEnvelope(), nullptr);
    }

    // The host's audio in memory, with its reads counted.
    static std::shared_ptr<arahost::TestAudioProvider>
    audioOf(std::vector<std::vector<float>> channels, double sourceRate = rate)
    {
        return std::make_shared<arahost::TestAudioProvider>(
            memoryAudio(std::move(channels), sourceRate));
    }

    Clip addClip(std::shared_ptr<arahost::AudioProvider> audio, arahost::RegionOptions where)
    {
        Clip clip;
        clip.source = addSource(std::move(audio));
        clip.modification = document->createModification(clip.source);
        clip.region = document->createRegion(clip.modification, where);
        instance->addToPlaybackRenderer(clip.region);
        return clip;
    }

    void setTrim(const Clip& clip, bool on, bool allSilences = false)
    {
        auto controls = plugIn(clip.modification)->getControls();
        controls.trimOn = on;
        controls.allSilences = allSilences;
        plugIn(clip.modification)->setControls(controls);
        controller()->timerCallback(); // the segments follow
    }

    struct Block
    {
        juce::AudioBuffer<float> audio;
        bool ok = false;
    };

    // One block straight from the renderer, on an audio thread of its own (the message thread
    // may enter the controller's locks even while it holds them for an edit).
    Block renderBlock(juce::int64 position, bool isPlaying = true, int numSamples = blockSize)
    {
        Block block{juce::AudioBuffer<float>(trackChannels(), numSamples), false};
        for (int c = 0; c < block.audio.getNumChannels(); ++c)
            juce::FloatVectorOperations::fill(block.audio.getWritePointer(c), 9.0f, numSamples);
        juce::AudioPlayHead::PositionInfo info;
        info.setTimeInSamples(position);
        info.setIsPlaying(isPlaying);
        std::thread audioThread(
            [&] {
                block.ok =
                    renderer()->processBlock(block.audio, juce::AudioProcessor::Realtime::no, info);
            });
        audioThread.join();
        return block;
    }

    // The buffering reader fetches from the host on the read-ahead thread; wait until it has
    // read this often, so an offline read need not race it.
    static void waitForReadAhead(const arahost::TestAudioProvider& audio, int reads = 1)
    {
        ASSERT_TRUE(waitFor([&] { return audio.getReadCount() >= reads; }));
    }

    std::unique_ptr<VornProcessor> processor;
    arahost::Instance* instance = nullptr;
    std::unique_ptr<arahost::Transport> transport;
};

} // namespace vorntest
