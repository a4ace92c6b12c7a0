/*
 * Lets a test host run a small but complete ARA plug-in and look at what reached it.
 * recordingFactory gives the host its way in; the controller made through it creates the
 * modifications and renderers declared here. The controller's side is read from events, the
 * renderer's from its public fields.
 */
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <string>
#include <vector>

// A minimal document controller for tests of the ARA layer: it records the callbacks it gets,
// keeps one number per modification and archives those numbers.
namespace aratest
{

// Carries one value that a test can follow: a clone takes it from its original, and an archive
// brings it back to the modification with the same persistent ID.
class NumberedModification : public juce::ARAAudioModification
{
public:
    using juce::ARAAudioModification::ARAAudioModification;
    int number = 0;
};

// Writes 0.25 into every block and remembers what it was given.
class ConstantRenderer : public juce::ARAPlaybackRenderer
{
public:
    using juce::ARAPlaybackRenderer::ARAPlaybackRenderer;

    void prepareToPlay(double sampleRate, int maximumSamplesPerBlock, int numChannels,
                       juce::AudioProcessor::ProcessingPrecision,
                       AlwaysNonRealtime alwaysNonRealtime) override;
    // Counts calls without clearing the prepared values, so those can still be read after a
    // release.
    void releaseResources() override { ++releaseCount; }
    bool processBlock(juce::AudioBuffer<float>& buffer, juce::AudioProcessor::Realtime realtime,
                      const juce::AudioPlayHead::PositionInfo& positionInfo) noexcept override;
    using juce::ARAPlaybackRenderer::processBlock;

    double preparedRate = 0.0;
    int preparedBlockSize = 0;
    // Starts at -1, which no real channel count can equal, so a call with zero channels shows too.
    int preparedChannels = -1;
    // Starts at true, so preparing with AlwaysNonRealtime::no makes a visible change.
    bool preparedAlwaysNonRealtime = true;
    int releaseCount = 0;
    // These three are atomic because processBlock may run on an audio thread while the test reads
    // them. The prepared values above are plain, so read them only when no prepare can be running.
    std::atomic<int> blockCount{0};
    std::atomic<bool> lastBlockRealtime{false};
    std::atomic<juce::int64> lastPosition{-1};
};

// Overrides only the hooks a test wants to see or alter; the rest keep the base class's behaviour.
class RecordingController : public juce::ARADocumentControllerSpecialisation
{
public:
    using juce::ARADocumentControllerSpecialisation::ARADocumentControllerSpecialisation;

    // One entry for each recorded callback, in call order. The controller never clears it, so a
    // test interested in later calls has to do so itself. There is no lock, so it mustn't be read
    // while callbacks run on another thread.
    std::vector<std::string> events;

protected:
    void willBeginEditing(juce::ARADocument*) override;
    void didEndEditing(juce::ARADocument*) override;
    juce::ARAAudioSource* doCreateAudioSource(juce::ARADocument* document,
                                              ARA::ARAAudioSourceHostRef hostRef) override;
    void didAddAudioSourceToDocument(juce::ARADocument*, juce::ARAAudioSource*) override;
    juce::ARAAudioModification*
    doCreateAudioModification(juce::ARAAudioSource* source,
                              ARA::ARAAudioModificationHostRef hostRef,
                              const juce::ARAAudioModification* clone) override;
    juce::ARAPlaybackRegion* doCreatePlaybackRegion(juce::ARAAudioModification* modification,
                                                    ARA::ARAPlaybackRegionHostRef hostRef) override;
    // Hands out a ConstantRenderer, so a test that gets the renderer from its host may cast to
    // that type.
    juce::ARAPlaybackRenderer* doCreatePlaybackRenderer() override;
    void willEnableAudioSourceSamplesAccess(juce::ARAAudioSource*, bool enable) override;
    void didEnableAudioSourceSamplesAccess(juce::ARAAudioSource*, bool enable) override;
    void doUpdateAudioSourceContent(juce::ARAAudioSource*,
                                    juce::ARAContentUpdateScopes scopes) override;
    void willDestroyPlaybackRegion(juce::ARAPlaybackRegion*) override;
    void willDestroyAudioModification(juce::ARAAudioModification*) override;
    void willDestroyAudioSource(juce::ARAAudioSource*) override;
    bool doStoreObjectsToStream(juce::ARAOutputStream& output,
                                const juce::ARAStoreObjectsFilter* filter) override;
    bool doRestoreObjectsFromStream(juce::ARAInputStream& input,
                                    const juce::ARARestoreObjectsFilter* filter) override;
};

// The template argument ties the factory to RecordingController, so a document opened through it
// gets this controller.
inline const ARA::ARAFactory* recordingFactory()
{
    return juce::ARADocumentControllerSpecialisation::createARAFactory<RecordingController>();
}

} // namespace aratest
