#pragma once

#include "ara/VornPlaybackRenderer.h"
#include "processor/PluginProcessor.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/Patience.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace vorntest
{

// The host's transport: loops over the track while playing, or rests where it was put. Written
// by whichever thread plays.
class LoopingPlayHead : public juce::AudioPlayHead
{
public:
    explicit LoopingPlayHead(juce::int64 loopLength) : length(loopLength) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setTimeInSamples(position.load());
        info.setIsPlaying(playing.load());
        return info;
    }

    void advance(int samples)
    {
        if (playing)
            position = (position + samples) % length;
    }

    std::atomic<juce::int64> position{0};
    std::atomic<bool> playing{true};

private:
    const juce::int64 length;
};

// True when a sample is NaN, infinite or subnormal.
inline bool isUnsound(float sample)
{
    const auto kind = std::fpclassify(sample);
    return kind == FP_NAN || kind == FP_INFINITE || kind == FP_SUBNORMAL;
}

// What one audio thread did with the heap: nothing, a block that finds a clip's reader missing
// included.
struct HeapTraffic
{
    std::atomic<long long> allocations{0};
    std::atomic<long long> releases{0};
};

// Runs one block on the audio thread that calls it, counting its heap traffic.
inline void runCountedBlock(VornProcessor& processor, juce::AudioBuffer<float>& buffer,
                            HeapTraffic& traffic)
{
    juce::MidiBuffer midi;
    const auto allocatedBefore = allocations::allocated();
    const auto freedBefore = allocations::freed();
    processor.processBlock(buffer, midi);
    traffic.allocations += allocations::allocated() - allocatedBefore;
    traffic.releases += allocations::freed() - freedBefore;
}

// The host's audio thread: runs the processor's callback flat out in blocks of one size (every
// sixteenth of another size when one is given), counting its heap traffic and unsound samples
// and timing every block.
class AudioThread
{
public:
    AudioThread(VornProcessor& p, LoopingPlayHead& h, int size, HeapTraffic& t, int otherSize = 0)
        : processor(p), playHead(h), blockSize(size), otherBlockSize(otherSize), traffic(t),
          thread([this] { run(); })
    {
    }

    ~AudioThread()
    {
        stop = true;
        thread.join();
    }

    // Waits until the audio thread has finished `count` more blocks than now.
    bool waitForBlocks(int count) const
    {
        const auto target = blocks.load() + count;
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(patienceMs);
        while (blocks.load() < target)
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::yield();
        }
        return true;
    }

    std::atomic<long long> blocks{0};
    std::atomic<long long> unsoundSamples{0};
    std::atomic<double> longestBlockMs{0.0};

private:
    void run()
    {
        juce::AudioBuffer<float> usual(2, blockSize), other(2, std::max(1, otherBlockSize));
        allocations::countOnThisThread(true);
        for (long long n = 0; !stop; ++n)
        {
            auto& buffer = otherBlockSize > 0 && n % 16 == 15 ? other : usual;
            const auto started = juce::Time::getMillisecondCounterHiRes();
            runCountedBlock(processor, buffer, traffic);
            const auto took = juce::Time::getMillisecondCounterHiRes() - started;
            if (took > longestBlockMs)
                longestBlockMs = took;
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    if (isUnsound(buffer.getSample(c, i)))
                        ++unsoundSamples;
            playHead.advance(buffer.getNumSamples());
            ++blocks;
        }
        allocations::countOnThisThread(false);
    }

    VornProcessor& processor;
    LoopingPlayHead& playHead;
    const int blockSize, otherBlockSize;
    HeapTraffic& traffic;
    std::atomic<bool> stop{false};
    std::thread thread;
};

// Plays the track from its start once, on an audio thread of its own, and returns it.
inline juce::AudioBuffer<float> renderTrack(VornProcessor& processor, LoopingPlayHead& playHead,
                                            int blockSize, int length, HeapTraffic& traffic)
{
    juce::AudioBuffer<float> track(2, length);
    std::thread audio(
        [&]
        {
            juce::AudioBuffer<float> block(2, blockSize);
            allocations::countOnThisThread(true);
            for (int start = 0; start < length; start += blockSize)
            {
                playHead.position = start;
                runCountedBlock(processor, block, traffic);
                const int count = std::min(blockSize, length - start);
                for (int c = 0; c < 2; ++c)
                    track.copyFrom(c, start, block, c, 0, count);
            }
            allocations::countOnThisThread(false);
        });
    audio.join();
    return track;
}

} // namespace vorntest
