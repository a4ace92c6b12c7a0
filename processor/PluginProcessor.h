#pragma once

#include "common/HostThreadTimer.h"
#include "processor/ThemeState.h"
#include "processor/VornEditorHost.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

namespace vornara
{
class VornDocumentController;
}
class VornAudioModification;

// The plug-in instance the host loads, one per plug-in slot. Unbound it passes the track's
// audio through; bound to the host's ARA document it hands every block to its renderers.
// Members by file: PluginProcessor.cpp the host's calls and the audio; StateChunk.cpp the state
// chunk; EditorHost.cpp what the editor sees; DisplayedRegion.cpp which clip is shown;
// ExportCurrent.cpp the exports; StatusLine.cpp the status line and its timer.
class VornProcessor : public juce::AudioProcessor,
                      public juce::AudioProcessorARAExtension,
                      public VornEditorHost
{
public:
    VornProcessor();
    ~VornProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorParameter* getBypassParameter() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int index, const juce::String& newName) override;
    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    // What the editor sees; message thread. While the host's thread holds the document lock
    // (see documentLock()) these never wait: they answer from the last display, and controls set
    // meanwhile reach the clip at the next tick.
    VornDisplay getDisplay() const override;
    bool isBoundToHost() const override;
    vorn::Controls getControls() const override;
    void setControls(const vorn::Controls& newControls) override;
    void changeControl(const juce::String& clipId, const ControlChange& change) override;
    void seekTo(double seconds) override;
    VornPlayhead playheadNow() const override;
    bool isDarkMode() const override;
    void setDarkMode(bool dark) override;
    // Driven by the editor's bypass toggle; the host's bypass moves the same parameter.
    bool isBypassed() const override;
    void setBypassed(bool shouldBypass) override;
    // Any thread; the audio thread reads it at every block.
    bool isListeningToCuts() const override { return listeningToCuts; }
    void setListeningToCuts(bool on) override { listeningToCuts = on; }
    vorn::ExportResult exportCurrent() override;
    // The same export into another folder, for hosts of our own that choose where files go;
    // named after fileName when given (a file's own name, whose bytes need not be UTF-8); dither
    // applies to 16-bit files, and stop, asked as the export goes, ends it unwritten.
    vorn::ExportResult exportCurrentTo(const juce::File& folder,
                                       vorn::SampleFormat format = vorn::SampleFormat::int24,
                                       const juce::String& fileName = {}, bool dither = true,
                                       std::function<bool()> stop = {});

    // The clips this instance plays (its playback renderer's, else its editor renderer's).
    // Both with the document lock held, or on the host's thread.
    std::vector<juce::ARAPlaybackRegion*> allRegions() const;
    // The host's selection first, then this instance's clips, then the clip being played.
    juce::ARAPlaybackRegion* findDisplayedRegion() const;
    // The clip a display named clipId, wherever it is in the document, or null; with the
    // document lock held.
    VornAudioModification* findClip(const juce::String& clipId) const;
    // What a display calls the clip: its source's and its own persistent IDs, which the host
    // keeps unique within the document (a modification's among its source's).
    static juce::String clipIdOf(const VornAudioModification& modification);

    // The bound document controller's document lock, which the host's thread holds while it
    // changes the document; unbound, one that no one else takes. The message thread only ever
    // tries it.
    juce::CriticalSection& documentLock() const;

    // Writes the status line to the log when it differs from the last one written; not while
    // the host's thread holds the document lock.
    void logStateIfChanged();

    // Non-realtime blocks so far that could not play every sample of the track. A bounce that
    // sees this grow is incomplete. Any thread.
    juce::int64 getIncompleteOfflineBlocks() const { return incompleteOfflineBlocks; }

    // The millisecond counter that ages playhead reports; replaceable so a test can drive time.
    void setClock(std::function<juce::uint32()> newClock) { clock = std::move(newClock); }

protected:
    // Message thread, once, when the host binds this instance.
    void didBindToARA() noexcept override;

private:
    void timerCallback();
    void applyPendingControls();
    // The displayed clip as the document has it, without the pending changes.
    VornDisplay displayedClip() const;
    // Applies a change to the clip clipId names, or to the instance's controls; with the
    // document lock held.
    void applyChange(const juce::String& clipId, const ControlChange& change);

    juce::AudioParameterBool* bypass = nullptr; // owned by the parameter list
    std::atomic<bool> listeningToCuts{false};
    juce::ValueTree state{"VORNSTATE"}; // saved in the plug-in state chunk
    ThemeState theme{state};
    vorn::Controls controls; // shown and edited when no clip is displayed; not saved
    // Set on binding; the document controller outlives the instance's renderers and view.
    std::atomic<vornara::VornDocumentController*> boundController{nullptr};
    std::atomic<bool> bound{false};
    mutable juce::CriticalSection unboundLock;
    mutable VornDisplay lastDisplay; // message thread
    // The recording of lastDisplay's clip, and its analysis's version when it was taken.
    mutable const void* shownSource = nullptr;
    mutable int shownEnvelopeVersion = -1;
    bool controlsPending = false; // message thread: `controls` still to reach the clip
    struct PendingChange
    {
        juce::String clipId;
        ControlChange change;
    };
    // Message thread: changes made while the host held the document, for the next tick.
    std::vector<PendingChange> pendingChanges;
    juce::String lastStatus; // the status line last written
    std::atomic<juce::int64> incompleteOfflineBlocks{0};
    juce::int64 loggedIncompleteOfflineBlocks = 0; // message thread
    std::function<juce::uint32()> clock = [] { return juce::Time::getMillisecondCounter(); };
    vorntimer::HostThreadTimer timer{[this] { timerCallback(); }};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VornProcessor)
};
