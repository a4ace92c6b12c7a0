#pragma once

#include "ara/LockFreeShared.h"
#include "engine/Controls.h"
#include "engine/Segment.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <vector>

// One clip's edit of a recording: the user's trim controls for it and the segments they keep.
class VornAudioModification : public juce::ARAAudioModification
{
public:
    VornAudioModification(juce::ARAAudioSource* source, ARA::ARAAudioModificationHostRef hostRef,
                          const juce::ARAAudioModification* modificationToClone);
    ~VornAudioModification() override;

    // Message thread only: the versions the current segments were computed from.
    int seenControlsVersion = -1;
    int seenEnvelopeVersion = -1;

    // The controls, written on the message thread and read anywhere; the audio thread reads
    // only trimOn, fadeMs, depthDb and roomTone.
    std::atomic<float> thresholdDb{-45.0f};
    std::atomic<float> preRollMs{10.0f};
    std::atomic<float> tailMs{150.0f};
    std::atomic<float> gapMs{200.0f};
    std::atomic<float> fadeMs{5.0f};
    std::atomic<bool> allSilences{false};
    std::atomic<bool> trimOn{true};
    std::atomic<bool> slices{false};
    std::atomic<float> depthDb{vorn::Controls{}.depthDb};
    std::atomic<bool> roomTone{false};

    // Grows after every change of the controls, so the segments follow the complete new set.
    std::atomic<int> controlsVersion{0};

    // The kept stretches for the current controls and samples; null until they are analysed.
    vornara::LockFreeShared<const std::vector<vorn::Segment>> segments;

    // Stores every value, then bumps the version. Any thread.
    void setControls(const vorn::Controls& controls);
    vorn::Controls getControls() const;

    std::shared_ptr<const std::vector<vorn::Segment>> copySegments();

    // Puts a new list in place of the current one. Not for the audio threads.
    void replaceSegments(std::shared_ptr<const std::vector<vorn::Segment>> fresh);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VornAudioModification)
};
