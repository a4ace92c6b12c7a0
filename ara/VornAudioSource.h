#pragma once

#include "ara/AudioCache.h"
#include "ara/SourceReaders.h"
#include "engine/Envelope.h"
#include "engine/RoomTone.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

// One recording of the host's document, with what reading it taught us: its envelope and, when it
// fits in memory, its decoded audio.
class VornAudioSource : public juce::ARAAudioSource
{
public:
    VornAudioSource(juce::ARADocument* document, ARA::ARAAudioSourceHostRef hostRef);
    ~VornAudioSource() override;

    // The audio must be read (again): set on creation, when access is enabled, when the audio
    // changes and after a failed read; cleared when a read starts.
    std::atomic<bool> needsReading{true};

    // A read of this source is queued or running. Shared with the analysis job, which clears it
    // even if the source is gone by then. It is also how a job knows its source: a new source
    // made at a destroyed one's address has a flag of its own.
    const std::shared_ptr<std::atomic<bool>> reading = std::make_shared<std::atomic<bool>>(false);

    // Reads that failed in a row; cleared by a successful read and by new audio from the host.
    std::atomic<int> failedReads{0};
    // Message thread only: the failure count last seen and when, to space out the retries.
    int seenFailedReads = 0;
    juce::uint32 failureSeenMs = 0;

    // Guards the pointers below and roomToneMissing; held only to copy or swap them.
    juce::SpinLock dataLock;
    std::shared_ptr<const vorn::Envelope> envelope;
    std::shared_ptr<vornara::AudioCache> cache;
    // The cache that `cache` replaced: kept until the next replacement so that the audio thread
    // never drops the last reference.
    std::shared_ptr<vornara::AudioCache> retiredCache;
    // The recording's room tone, published with the envelope; null or empty when it has none,
    // then roomToneMissing says why. The replaced one is kept as the cache is.
    std::shared_ptr<const vorn::RoomTone> roomTone;
    std::shared_ptr<const vorn::RoomTone> retiredRoomTone;
    vorn::NoRoomTone roomToneMissing = vorn::NoRoomTone::empty;

    // Grows after every publication of cache and envelope.
    std::atomic<int> envelopeVersion{0};
    // Whether an analysis was published, known without the data lock.
    bool isAnalysed() const { return envelopeVersion > 0; }

    // The host's readers of this source, made and destroyed by the document controller.
    const std::shared_ptr<vornara::SourceReaders> readers =
        std::make_shared<vornara::SourceReaders>();

    std::shared_ptr<const vorn::Envelope> copyEnvelope();
    std::shared_ptr<vornara::AudioCache> copyCache();
    std::shared_ptr<const vorn::RoomTone> copyRoomTone();
    // Why the recording has no room tone, once read; none when it has.
    vorn::NoRoomTone copyRoomToneMissing();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VornAudioSource)
};
