#pragma once

#include "ara/BlockEpochs.h"
#include "ara/LockFreeShared.h"
#include "ara/ProcessingLockInterface.h"
#include "ara/SharedTimeSliceThread.h"
#include "ara/SourceReaders.h"
#include "engine/Gate.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>

class VornAudioModification;
class VornAudioSource;
namespace vornara
{
struct AudioCache;
}
namespace vorn
{
class RoomTone;
}

// Plays the clips (playback regions) the host assigned to one plug-in instance: reads each from
// its in-memory copy or through a reader on its source, cuts its silences unless trimming is off
// for it or the plug-in is bypassed, and mixes it into the track. Created by the document
// controller and owned by the host's binding of the instance. The host's thread, except
// processBlock on the audio thread, which never waits for a lock, allocates or frees.
class VornPlaybackRenderer : public juce::ARAPlaybackRenderer,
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

    // Sample rate in Hz, block size in samples. Takes the readers of the clips known so far.
    void prepareToPlay(double sampleRate, int maximumSamplesPerBlock, int numChannels,
                       juce::AudioProcessor::ProcessingPrecision precision,
                       juce::ARARenderer::AlwaysNonRealtime alwaysNonRealtime) override;
    void releaseResources() override;

    // Once prepared: readers for every clip's source that has none yet, borrowed from the
    // source (SourceReaders). A source with none free gets them when the document controller
    // next fills its shelf, in one of the host's calls. The host's thread.
    void createMissingReaders();

    // The host's thread. Whether a clip of this renderer plays the source, and whether it holds
    // readers of it, so that the controller knows how many to make.
    bool playsSource(const juce::ARAAudioSource* source) const;
    bool hasReaderOf(const juce::ARAAudioSource* source) const;
    // Lets go of the readers of a source whose samples changed or may no longer be read: a
    // read-ahead holds what it read before, and keeps blocks it failed to read as silence.
    void dropReader(juce::ARAAudioSource* source);

    // The most channels a clip may have; the read buffer has this many.
    static constexpr int maxSourceChannels = 8;

    // One reader on a source, buffered by the read-ahead thread or read directly.
    class PossiblyBufferedReader
    {
    public:
        // A read-ahead over `ahead`, filled by `thread`, with `direct` beside it.
        PossiblyBufferedReader(vornara::SourceReaders::Lease ahead,
                               vornara::SourceReaders::Lease direct, juce::TimeSliceThread& thread,
                               int samplesToBuffer);
        explicit PossiblyBufferedReader(vornara::SourceReaders::Lease direct);
        PossiblyBufferedReader(const PossiblyBufferedReader&) = delete;
        PossiblyBufferedReader& operator=(const PossiblyBufferedReader&) = delete;

        // Once no clip needs it: its read-ahead reads nothing more from the host while it waits
        // to be let go of.
        void stop() { stopped = true; }

    private:
        std::atomic<bool> stopped{false};
        // Borrowed readers, declared first so that the read-ahead over one goes before it.
        vornara::SourceReaders::Lease aheadLease, directLease;
        std::unique_ptr<juce::BufferingAudioReader> buffered;

    public:
        // Milliseconds a read may wait for the read-ahead; empty for a direct reader.
        std::function<void(int)> setTimeout;
        juce::AudioFormatReader* reader = nullptr;
        // Beside a buffered reader, one that reads directly, for non-realtime blocks: a read
        // there must deliver every sample, and the read-ahead could only give up on some.
        juce::AudioFormatReader* offline = nullptr;
    };

    // Set by the processor's audio callback just before each block; nothing is cut while true.
    // Audio thread only.
    bool bypassed = false;
    // Set likewise: the clips play only what their trim cuts away, the kept parts silent (a
    // clip that cuts nothing is silent throughout). Bypass still plays them whole.
    bool cutsOnly = false;

private:
    vornara::ProcessingLockInterface* const lockInterface;
    const int lockReader = vornara::RenderingLock::nextReader();
    juce::SharedResourcePointer<vornara::SharedTimeSliceThread> timeSliceThread;

    // Replaced whole on the host's thread when a reader comes or goes, read by the audio thread.
    using ReaderMap =
        std::map<const juce::ARAAudioSource*, std::shared_ptr<PossiblyBufferedReader>>;
    vornara::LockFreeShared<const ReaderMap> readers{std::make_shared<const ReaderMap>()};
    // Marks this renderer's real-time blocks, during which it reads the document without
    // references.
    vornara::BlockEpochs::Slot blocks;
    void replaceReaders(ReaderMap fresh);
    // Scratch into which each clip is read: maxSourceChannels x maximumSamplesPerBlock.
    juce::AudioBuffer<float> readBuffer;
    // One channel's room tone for a piece: 1 x maximumSamplesPerBlock.
    juce::AudioBuffer<float> fillBuffer;

public:
    // Blocks rendered with both locks held, and whether the transport was playing in the last
    // one; written on the audio thread, read for the status line.
    std::atomic<int> blockCount{0};
    std::atomic<bool> playing{false};

private:
    long long lastStoppedPosition = -1; // playback samples; audio thread
    // What was last reported to the controller, which hears again only of a jump, a start or a
    // stop, or after a while: every track's audio thread writing the document's playhead at
    // every block held the others up. Audio thread.
    long long nextPositionIfSteady = -1;
    bool reportedPlaying = false;
    long long samplesSinceReport = 0;
    bool reportDue(long long position, bool isPlaying, int blockLength) noexcept;
    bool useBuffering = true;
    bool prepared = false;
    int numChannels = 2;
    double sampleRate = 48000.0;
    int maximumSamplesPerBlock = 128;

    // processBlock, in a real-time block or offline.
    bool play(juce::AudioBuffer<float>& buffer, bool offline,
              const juce::AudioPlayHead::PositionInfo& positionInfo) noexcept;
    bool renderRegion(juce::ARAPlaybackRegion& region, const ReaderMap& readersNow,
                      juce::AudioBuffer<float>& output, long long blockStart, long long blockEnd,
                      bool offline) noexcept;
    // The clip's room tone for a piece of count samples, when its cuts take some: null when
    // room tone is off or there is none.
    const vorn::RoomTone* roomToneFor(const VornAudioModification& modification,
                                      const vorn::RoomTone* roomTone, int count) const noexcept;
    // From the copy in memory when there is one, else through the reader.
    bool readPiece(const vornara::AudioCache* cache, PossiblyBufferedReader* reader, int channels,
                   long long position, int count, int timeoutMs) noexcept;
    // segments: null when the piece plays as it is (trimming off, not analysed, or busy).
    void gatePiece(VornAudioModification& modification, const VornAudioSource& source,
                   const vorn::RoomTone* roomTone, const std::vector<vorn::Segment>* segments,
                   long long fadeSamples, vorn::CutSound cut, long long position,
                   int count) noexcept;
    void warmUpReaders(const ReaderMap& readersNow, long long position) noexcept;

    std::shared_ptr<PossiblyBufferedReader> borrowReader(VornAudioSource& source);

    // The document lock is held while the host changes the clips (see ProcessingLockInterface).
    void willAddPlaybackRegion(ARA::PlugIn::PlaybackRegion* region) noexcept override;
    void didAddPlaybackRegion(ARA::PlugIn::PlaybackRegion* region) noexcept override;
    void willRemovePlaybackRegion(ARA::PlugIn::PlaybackRegion* region) noexcept override;
    void didRemovePlaybackRegion(ARA::PlugIn::PlaybackRegion* region) noexcept override;

    // A reader goes with its source's shape, and a destroyed source has none. The host's thread.
    void
    willUpdateAudioSourceProperties(juce::ARAAudioSource* source,
                                    juce::ARAAudioSource::PropertiesPtr newProperties) override;
    void willDestroyAudioSource(juce::ARAAudioSource* source) override;
    void dropAllReaders();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VornPlaybackRenderer)
};
