#pragma once

#include "platform/ara/plugin/JuceAraModel.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The framework's ARA instance roles and the processor's ARA binding.
namespace juce
{

// prepareToPlay, releaseResources and the message-thread calls come on the message thread;
// processBlock on the audio thread.
class ARARenderer
{
public:
    enum class AlwaysNonRealtime
    {
        no,
        yes
    };

    virtual ~ARARenderer() = default;

    virtual void prepareToPlay(double sampleRate, int maximumSamplesPerBlock, int numChannels,
                               AudioProcessor::ProcessingPrecision precision,
                               AlwaysNonRealtime alwaysNonRealtime = AlwaysNonRealtime::no);
    virtual void releaseResources() {}
    virtual void reset() {}

    // Returns false when the renderer could not produce all of its audio for this block.
    virtual bool processBlock(AudioBuffer<float>& buffer, AudioProcessor::Realtime realtime,
                              const AudioPlayHead::PositionInfo& positionInfo) noexcept = 0;
    virtual bool processBlock(AudioBuffer<double>& buffer, AudioProcessor::Realtime realtime,
                              const AudioPlayHead::PositionInfo& positionInfo) noexcept;
};

class ARAPlaybackRenderer : public ARA::PlugIn::PlaybackRenderer, public ARARenderer
{
public:
    using ARA::PlugIn::PlaybackRenderer::PlaybackRenderer;

    // Produces nothing and says so.
    bool processBlock(AudioBuffer<float>& buffer, AudioProcessor::Realtime realtime,
                      const AudioPlayHead::PositionInfo& positionInfo) noexcept override;
    using ARARenderer::processBlock;

    template <typename PlaybackRegion_t = ARAPlaybackRegion>
    const std::vector<PlaybackRegion_t*>& getPlaybackRegions() const noexcept
    {
        return ARA::PlugIn::PlaybackRenderer::getPlaybackRegions<PlaybackRegion_t>();
    }
};

class ARAEditorRenderer : public ARA::PlugIn::EditorRenderer, public ARARenderer
{
public:
    using ARA::PlugIn::EditorRenderer::EditorRenderer;

    // Adds nothing.
    bool processBlock(AudioBuffer<float>& buffer, AudioProcessor::Realtime realtime,
                      const AudioPlayHead::PositionInfo& positionInfo) noexcept override;
    using ARARenderer::processBlock;

    template <typename PlaybackRegion_t = ARAPlaybackRegion>
    const std::vector<PlaybackRegion_t*>& getPlaybackRegions() const noexcept
    {
        return ARA::PlugIn::EditorRenderer::getPlaybackRegions<PlaybackRegion_t>();
    }
};

class ARAEditorView : public ARA::PlugIn::EditorView
{
public:
    using ARA::PlugIn::EditorView::EditorView;

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void onNewSelection(const ARAViewSelection&) {}
    };

    void addListener(Listener* l) { listeners.add(l); }
    void removeListener(Listener* l) { listeners.remove(l); }

    void doNotifySelection(const ARA::PlugIn::ViewSelection* selection) noexcept override;

private:
    ListenerList<Listener> listeners;
};

// Mixed into a processor so that a host can bind it to an ARA document. Message thread, except
// processBlockForARA on the audio thread.
class AudioProcessorARAExtension : public ARA::PlugIn::PlugInExtension
{
public:
    AudioProcessorARAExtension() = default;

    template <typename PlaybackRenderer_t = ARAPlaybackRenderer>
    PlaybackRenderer_t* getPlaybackRenderer() const noexcept
    {
        return ARA::PlugIn::PlugInExtension::getPlaybackRenderer<PlaybackRenderer_t>();
    }
    template <typename EditorRenderer_t = ARAEditorRenderer>
    EditorRenderer_t* getEditorRenderer() const noexcept
    {
        return ARA::PlugIn::PlugInExtension::getEditorRenderer<EditorRenderer_t>();
    }
    template <typename EditorView_t = ARAEditorView> EditorView_t* getEditorView() const noexcept
    {
        return ARA::PlugIn::PlugInExtension::getEditorView<EditorView_t>();
    }

    bool isPlaybackRenderer() const noexcept { return getPlaybackRenderer() != nullptr; }
    bool isEditorRenderer() const noexcept { return getEditorRenderer() != nullptr; }
    bool isEditorView() const noexcept { return getEditorView() != nullptr; }

protected:
    // Each returns false and does nothing when the instance is not bound.
    bool getTailLengthSecondsForARA(double& tailLength) const;
    bool prepareToPlayForARA(double sampleRate, int samplesPerBlock, int numChannels,
                             AudioProcessor::ProcessingPrecision precision);
    bool releaseResourcesForARA();
    bool processBlockForARA(AudioBuffer<float>& buffer, AudioProcessor::Realtime realtime,
                            const AudioPlayHead::PositionInfo& positionInfo);
    bool processBlockForARA(AudioBuffer<float>& buffer, AudioProcessor::Realtime realtime,
                            AudioPlayHead* playhead);

    // Overrides must call this one.
    void didBindToARA() noexcept override;
};

// Mixed into an editor: tells the editor view role whether an editor is open.
class AudioProcessorEditorARAExtension
{
public:
    explicit AudioProcessorEditorARAExtension(AudioProcessor* audioProcessor);

    template <typename EditorView_t = ARAEditorView> EditorView_t* getARAEditorView() const noexcept
    {
        return araProcessorExtension != nullptr
                   ? araProcessorExtension->getEditorView<EditorView_t>()
                   : nullptr;
    }
    bool isARAEditorView() const noexcept { return getARAEditorView() != nullptr; }

protected:
    ~AudioProcessorEditorARAExtension();

private:
    AudioProcessorARAExtension* araProcessorExtension;
};

} // namespace juce
