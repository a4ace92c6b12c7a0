/*
 * Supplies the renderers' default behaviour and ties a processor and its editor to their ARA
 * roles. The processor calls ending in ForARA first check the binding and return false without
 * one, which lets the caller take its ordinary path. When bound, preparing, releasing and
 * processing go to the playback renderer and then the editor renderer, skipping a role that is
 * absent. The editor extension reports its opening and closing to the editor view role.
 */
#include "platform/ara/plugin/JuceAraRoles.h"

namespace juce
{

void ARARenderer::prepareToPlay(double, int, int, AudioProcessor::ProcessingPrecision,
                                AlwaysNonRealtime)
{
}

bool ARARenderer::processBlock(AudioBuffer<double>&, AudioProcessor::Realtime,
                               const AudioPlayHead::PositionInfo&) noexcept
{
    jassertfalse; // double precision needs its own override
    // Still reached in release builds, where the assertion is compiled out, and then tells the
    // caller that no audio was made.
    return false;
}

bool ARAPlaybackRenderer::processBlock(AudioBuffer<float>&, AudioProcessor::Realtime,
                                       const AudioPlayHead::PositionInfo&) noexcept
{
    // The buffer isn't cleared, so whatever it held before the call is still there.
    return false;
}

bool ARAEditorRenderer::processBlock(AudioBuffer<float>&, AudioProcessor::Realtime,
                                     const AudioPlayHead::PositionInfo&) noexcept
{
    // True because an editor renderer adds to existing audio, so adding nothing still counts as a
    // complete block.
    return true;
}

void ARAEditorView::doNotifySelection(const ARA::PlugIn::ViewSelection* selection) noexcept
{
    // The selection must not be null. Listeners get a reference and no copy is made here, so one
    // that needs the selection later should copy what it uses.
    listeners.call([selection](Listener& l) { l.onNewSelection(*selection); });
}

// The longest tail among the playback renderer's regions wins: tails of 0.5, 2 and 1 give 2. Bound
// but without a playback renderer or regions, the result is true with a length of 0; unbound,
// tailLength isn't touched.
bool AudioProcessorARAExtension::getTailLengthSecondsForARA(double& tailLength) const
{
    if (!isBoundToARA())
        return false;
    tailLength = 0.0;
    if (auto* renderer = getPlaybackRenderer())
        for (const auto* region : renderer->getPlaybackRegions())
            tailLength = jmax(tailLength, region->getTailTime());
    return true;
}

// The renderers' alwaysNonRealtime argument isn't passed, so it keeps its default of no.
bool AudioProcessorARAExtension::prepareToPlayForARA(double sampleRate, int samplesPerBlock,
                                                     int numChannels,
                                                     AudioProcessor::ProcessingPrecision precision)
{
    if (!isBoundToARA())
        return false;
    if (auto* renderer = getPlaybackRenderer())
        renderer->prepareToPlay(sampleRate, samplesPerBlock, numChannels, precision);
    if (auto* renderer = getEditorRenderer())
        renderer->prepareToPlay(sampleRate, samplesPerBlock, numChannels, precision);
    return true;
}

bool AudioProcessorARAExtension::releaseResourcesForARA()
{
    if (!isBoundToARA())
        return false;
    if (auto* renderer = getPlaybackRenderer())
        renderer->releaseResources();
    if (auto* renderer = getEditorRenderer())
        renderer->releaseResources();
    return true;
}

// Both renderers share one buffer, so the order matters: the editor renderer adds to what the
// playback renderer has left there. True means the instance is bound; it doesn't say whether the
// renderers filled the block.
bool AudioProcessorARAExtension::processBlockForARA(AudioBuffer<float>& buffer,
                                                    AudioProcessor::Realtime realtime,
                                                    const AudioPlayHead::PositionInfo& positionInfo)
{
    if (!isBoundToARA())
        return false;
    if (auto* renderer = getPlaybackRenderer())
        renderer->processBlock(buffer, realtime, positionInfo);
    if (auto* renderer = getEditorRenderer())
        renderer->processBlock(buffer, realtime, positionInfo);
    return true;
}

bool AudioProcessorARAExtension::processBlockForARA(AudioBuffer<float>& buffer,
                                                    AudioProcessor::Realtime realtime,
                                                    AudioPlayHead* playhead)
{
    // With no playhead, or one that can't give a position, the renderers get a default
    // PositionInfo, which reads as stopped with no time set.
    const auto position = playhead != nullptr
                              ? playhead->getPosition().orFallback(AudioPlayHead::PositionInfo{})
                              : AudioPlayHead::PositionInfo{};
    return processBlockForARA(buffer, realtime, position);
}

void AudioProcessorARAExtension::didBindToARA() noexcept
{
    // The roles must be the framework's classes (or derived from them) for the casts above.
    jassert(getPlaybackRenderer() == nullptr ||
            dynamic_cast<ARAPlaybackRenderer*>(
                ARA::PlugIn::PlugInExtension::getPlaybackRenderer()) != nullptr);
    // Calls the library's getter by its qualified name to get the uncast role, so that
    // dynamic_cast tests the real object. An absent role passes, and these checks run in debug
    // builds only.
    jassert(getEditorRenderer() == nullptr ||
            dynamic_cast<ARAEditorRenderer*>(ARA::PlugIn::PlugInExtension::getEditorRenderer()) !=
                nullptr);
    jassert(getEditorView() == nullptr ||
            dynamic_cast<ARAEditorView*>(ARA::PlugIn::PlugInExtension::getEditorView()) != nullptr);
}

// The cast gives null for a processor without the ARA extension, and then no view is found and
// nothing is reported. The role must already be bound at this point for the opening to be seen.
AudioProcessorEditorARAExtension::AudioProcessorEditorARAExtension(AudioProcessor* audioProcessor)
    : araProcessorExtension(dynamic_cast<AudioProcessorARAExtension*>(audioProcessor))
{
    if (isARAEditorView())
        getARAEditorView()->setEditorOpen(true);
}

// Looks the view up again through the processor, so the processor must outlive the editor.
AudioProcessorEditorARAExtension::~AudioProcessorEditorARAExtension()
{
    if (isARAEditorView())
        getARAEditorView()->setEditorOpen(false);
}

} // namespace juce
