#pragma once

#include "ara/AudioCache.h"
#include "ara/VornDocumentController.h"
#include "engine/Envelope.h"

#include <atomic>
#include <memory>

class VornAudioSource;

namespace vornara
{

// Reads one source once, on the controller's analysis thread: builds its envelope, keeps its
// audio in memory when it is small enough, and publishes both if the source is still alive.
class VornDocumentController::AnalysisJob : public juce::ThreadPoolJob
{
public:
    // Message thread: the reader and the source's shape are taken now.
    AnalysisJob(VornDocumentController& owner, VornAudioSource& sourceToRead);
    ~AnalysisJob() override;

    JobStatus runJob() override;

private:
    void publish(std::shared_ptr<const vorn::Envelope> envelope, std::shared_ptr<AudioCache> cache);

    VornDocumentController* controller;
    VornAudioSource* source; // only dereferenced after checking it is still in the controller
    std::unique_ptr<juce::ARAAudioSourceReader> reader;
    long long numSamples;
    double sampleRate;
    int numChannels;
    std::shared_ptr<std::atomic<bool>> reading;
};

} // namespace vornara
