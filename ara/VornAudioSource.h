#pragma once

#include "ara/AudioCache.h"
#include "ara/LockFreeShared.h"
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

    // What the audio threads play from: the decoded audio when it fitted in memory, and the
    // recording's room tone, published with the envelope (null or empty when it has none, then
    // roomToneMissing says why).
    vornara::LockFreeShared<vornara::AudioCache> cache;
    vornara::LockFreeShared<const vorn::RoomTone> roomTone;

    // Guards the envelope and roomToneMissing; held only to copy or swap them.
    juce::SpinLock dataLock;
    std::shared_ptr<const vorn::Envelope> envelope;
    vorn::NoRoomTone roomToneMissing = vorn::NoRoomTone::empty;

    // Grows after every publication of cache and envelope, and when the host's samples change.
    std::atomic<int> envelopeVersion{0};
    // Grows whenever the host says the samples changed: a read begun before is of old samples.
    std::atomic<int> contentVersion{0};
    // Whether the current samples were analysed, known without the data lock.
    std::atomic<bool> analysed{false};
    bool isAnalysed() const { return analysed; }

    // The host's thread, when the samples changed: nothing read from the old ones plays or shows
    // any more, and the clips play ungated until the new samples are analysed.
    void forgetSamples();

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
