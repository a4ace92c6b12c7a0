#pragma once

#include "ara/ProcessingLockInterface.h"
#include "ara/SharedTimeSliceThread.h"
#include "platform/ara/AraGlue.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>

class VornAudioModification;
class VornAudioSource;

// Plays the clips (playback regions) the host assigned to one plug-in instance: reads each from
// its in-memory copy or through a reader on its source, cuts its silences unless trimming is off
// for it or the plug-in is bypassed, and mixes it into the track. Created by the document
// controller and owned by the host's binding of the instance. Message thread, except
// processBlock on the audio thread, which never waits for a lock, allocates or frees.
class VornPlaybackRenderer : public juce::ARAPlaybackRenderer,
                             private juce::Timer,
                             private juce::ARAAudioSource::Listener
{
public:
    VornPlaybackRenderer(ARA::PlugIn::DocumentController* araController,
                         vornara::ProcessingLockInterface& controller);
    ~VornPlaybackRenderer() override;

    // Audio thread. Replaces the buffer with this block of the track, from playback sample
    // positionInfo's time onwards. False when a clip that should sound could not be read.
    // Offline (not realtime) every sample is read, however long the host takes.
    bool processBlock(juce::AudioBuffer<float>& buffer, juce::AudioProcessor::Realtime realtime,
                      const juce::AudioPlayHead::PositionInfo& positionInfo) noexcept override;
    using juce::ARAPlaybackRenderer::processBlock;

    // Sample rate in Hz, block size in samples. Creates the readers of the clips known so far.
    void prepareToPlay(double sampleRate, int maximumSamplesPerBlock, int numChannels,
                       juce::AudioProcessor::ProcessingPrecision precision,
                       juce::ARARenderer::AlwaysNonRealtime alwaysNonRealtime) override;
    void releaseResources() override;

    // One reader for every clip's source that has none yet.
    void createMissingReaders();

    // The most channels a clip may have; the read buffer has this many.
    static constexpr int maxSourceChannels = 8;

    // One reader on a source, buffered by the read-ahead thread or read directly.
    class PossiblyBufferedReader
    {
    public:
        PossiblyBufferedReader(std::unique_ptr<juce::BufferingAudioReader> buffered,
                               std::unique_ptr<juce::AudioFormatReader> offlineReader);
        explicit PossiblyBufferedReader(std::unique_ptr<juce::AudioFormatReader> direct);

        // Milliseconds a read may wait for the read-ahead; empty for a direct reader.
        std::function<void(int)> setTimeout;
        std::unique_ptr<juce::AudioFormatReader> reader;
        // Beside a buffered reader, one that reads directly, for non-realtime blocks: a read
        // there must deliver every sample, and the read-ahead could only give up on some.
        std::unique_ptr<juce::AudioFormatReader> offline;
    };

    // Set by the processor's audio callback just before each block; nothing is cut while true.
    // Audio thread only.
    bool bypassed = false;

private:
    vornara::ProcessingLockInterface* const lockInterface;
    juce::SharedResourcePointer<vornara::SharedTimeSliceThread> timeSliceThread;

public:
    // Guards `readers`: the audio thread only tries it for reading; the message thread takes it
    // for writing just to insert or drop readers.
    juce::ReadWriteLock readersLock;

private:
    std::map<juce::ARAAudioSource*, PossiblyBufferedReader> readers;
    // Scratch into which each clip is read: maxSourceChannels x maximumSamplesPerBlock.
    juce::AudioBuffer<float> readBuffer;
    // Set where a reader is found missing, the audio thread included: a flag costs it neither a
    // lock nor an allocation. The timer creates the readers.
    std::atomic<bool> readersMissing{false};

public:
    // Blocks rendered with both locks held, and whether the transport was playing in the last
    // one; written on the audio thread, read for the status line.
    std::atomic<int> blockCount{0};
    std::atomic<bool> playing{false};

private:
    long long lastStoppedPosition = -1; // playback samples; audio thread
    bool useBuffering = true;
    int numChannels = 2;
    double sampleRate = 48000.0;
    int maximumSamplesPerBlock = 128;

    bool renderRegion(juce::ARAPlaybackRegion& region, juce::AudioBuffer<float>& output,
                      long long blockStart, long long blockEnd, int timeoutMs) noexcept;
    bool readPiece(VornAudioSource& source, PossiblyBufferedReader& reader, long long position,
                   int count, int timeoutMs) noexcept;
    void gatePiece(VornAudioModification& modification, int numSourceChannels, long long position,
                   int count) noexcept;
    void warmUpReaders(long long position) noexcept;

    // Creates the readers that were found missing.
    void timerCallback() override;

    // A reader dies with its source's samples: new samples get a new reader, a destroyed
    // source none. Message thread.
    void doUpdateAudioSourceContent(juce::ARAAudioSource* source,
                                    juce::ARAContentUpdateScopes scopes) override;
    void willDestroyAudioSource(juce::ARAAudioSource* source) override;
    void dropReader(juce::ARAAudioSource* source);
    void dropAllReaders();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VornPlaybackRenderer)
};
