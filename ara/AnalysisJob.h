#pragma once

#include "ara/AudioCache.h"
#include "ara/SourceReaders.h"
#include "ara/VornDocumentController.h"
#include "engine/Envelope.h"
#include "engine/RoomTone.h"

#include <atomic>
#include <functional>
#include <memory>

class VornAudioSource;

namespace vornara
{

// Reads one source once, on the controller's analysis thread: builds its envelope, keeps its
// audio in memory when it is small enough, takes its room tone, and publishes them if the
// source is still alive. Keeps nothing of the controller but its sources, so that it may outlive
// it in a host read that never ends.
class VornDocumentController::AnalysisJob : public juce::ThreadPoolJob
{
public:
    // Timer thread, with the document lock held: the source's shape is taken now, the reader
    // is one borrowed from the source. beforePublishing, when set, runs on the analysis thread
    // once the whole source has been read.
    AnalysisJob(std::shared_ptr<KnownSources> sources, VornAudioSource& sourceToRead,
                SourceReaders::Lease reader, SampleAllocator allocator,
                std::function<void()> beforePublishing);

    // Stops before its next block once the pool asks it to.
    JobStatus runJob() override;

private:
    struct RoomToneRead
    {
        std::shared_ptr<const vorn::RoomTone> tone; // null when there is none
        vorn::NoRoomTone missing = vorn::NoRoomTone::empty;
    };

    std::shared_ptr<AudioCache> allocateCache();
    // False when the job must end: asked to, or a read failed (and was reported).
    bool readRoomTone(const vorn::Envelope& envelope, const AudioCache* cache, RoomToneRead& out);
    // Both with known->lock held. Not its own once the host changed the samples.
    bool isOwnSource() const;
    void reportFailure(long long position);
    void publish(std::shared_ptr<const vorn::Envelope> envelope, std::shared_ptr<AudioCache> cache,
                 RoomToneRead roomTone);

    std::shared_ptr<KnownSources> known;
    // Only dereferenced once it is known to be the source this job reads: still known, and not a
    // new source made at the same address.
    VornAudioSource* source;
    SourceReaders::Lease reader;
    long long numSamples;
    double sampleRate;
    int numChannels;
    // The source's samples this job reads; newer ones make its results worthless.
    int contentVersion;
    std::shared_ptr<std::atomic<bool>> reading;
    SampleAllocator allocator;
    std::function<void()> beforePublishing;
};

} // namespace vornara
