#pragma once

#include "ara/AudioCache.h"
#include "ara/ProcessingLockInterface.h"
#include "common/HostThreadTimer.h"
#include "engine/Envelope.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class VornAudioSource;
class VornPlaybackRenderer;

namespace vornara
{

// The centre of the plug-in's ARA side, one per host document: makes the plug-in's sources,
// clips and renderers, follows the host's edits and sample access, reads and analyses every
// clip in the background, keeps every clip's segments up to date with its controls, and guards
// rendering against the host's edit cycles. The host's calls arrive on the host's thread, which
// need not be the thread that runs the timers (JUCE's VST3 wrapper on Linux runs them on a thread
// of its own): see getDocumentLock().
// Members by file: VornDocumentController.cpp the model hooks, edit cycles and playhead;
// AnalysisScheduling.cpp the timer, starting reads and updating segments and suggestions;
// AnalysisJob.cpp the read itself; DocumentArchive.cpp storing and restoring.
class VornDocumentController : public juce::ARADocumentControllerSpecialisation,
                               public ProcessingLockInterface
{
public:
    VornDocumentController(const ARA::PlugIn::PlugInEntry* entry,
                           const ARA::ARADocumentControllerHostInstance* instance);
    ~VornDocumentController() override;

    // Reads one source in the background; defined with the analysis.
    class AnalysisJob;

    void willBeginEditing(juce::ARADocument* document) override;
    void didEndEditing(juce::ARADocument* document) override;

    // Held by the host's thread whenever it changes the document: through its edit cycles, while
    // it turns sample access on or off, gives clips to a renderer or takes them back, or tells an
    // editor view what is selected. Code on any other thread that reads the document (sources,
    // clips, their properties, the renderers' and views' clips) holds it meanwhile, and only ever
    // tries it: a timer skips its work while the host is busy, so that it never waits for the
    // host and the host never waits long for it.
    juce::CriticalSection& getDocumentLock() override { return documentLock; }

protected:
    bool doRestoreObjectsFromStream(juce::ARAInputStream& input,
                                    const juce::ARARestoreObjectsFilter* filter) override;
    bool doStoreObjectsToStream(juce::ARAOutputStream& output,
                                const juce::ARAStoreObjectsFilter* filter) override;
    juce::ARAPlaybackRenderer* doCreatePlaybackRenderer() override;
    juce::ARAEditorRenderer* doCreateEditorRenderer() override;
    juce::ARAEditorView* doCreateEditorView() override;
    juce::ARAAudioSource* doCreateAudioSource(juce::ARADocument* document,
                                              ARA::ARAAudioSourceHostRef hostRef) override;
    juce::ARAAudioModification*
    doCreateAudioModification(juce::ARAAudioSource* source,
                              ARA::ARAAudioModificationHostRef hostRef,
                              const juce::ARAAudioModification* modificationToClone) override;
    juce::ARAPlaybackRegion* doCreatePlaybackRegion(juce::ARAAudioModification* modification,
                                                    ARA::ARAPlaybackRegionHostRef hostRef) override;

public:
    // The host's readers of a source are made and destroyed in these, the calls where the ARA
    // interface allows it (see SourceReaders).
    void willEnableAudioSourceSamplesAccess(juce::ARAAudioSource* source, bool enable) override;
    void didEnableAudioSourceSamplesAccess(juce::ARAAudioSource* source, bool enable) override;
    void
    willUpdateAudioSourceProperties(juce::ARAAudioSource* source,
                                    juce::ARAAudioSource::PropertiesPtr newProperties) override;
    void didUpdateAudioSourceProperties(juce::ARAAudioSource* source) override;
    void doUpdateAudioSourceContent(juce::ARAAudioSource* source,
                                    juce::ARAContentUpdateScopes scopes) override;
    void willDestroyAudioSource(juce::ARAAudioSource* source) override;

    // Every 100 ms: starts reads that are due (every fifth tick), recomputes the segments of
    // clips whose controls or envelope changed, and the suggested threshold of clips whose
    // envelope or range changed. Skipped while the host's thread holds the document lock.
    void timerCallback();

    // Audio thread.
    RenderingLock::ScopedTryRead getProcessingLock(int reader) override;
    void reportPlayhead(long long timeInSamples, double sampleRate, bool isPlaying) override;
    void reportRegion(const void* region) override;

    // "name', 48000 Hz, 2 ch, 96000 samples, access on" for log lines.
    static juce::String describe(const juce::ARAAudioSource* source);

    // The millisecond counter that paces analysis; replaceable so that a test can drive time.
    void setClock(std::function<juce::uint32()> newClock);

    // How eagerly reads start. Interactive hosts keep the defaults: a read waits for a quiet
    // period after construction and after every edit cycle, and is considered every fifth tick.
    // A batch host that makes no edits while it waits may ask for reads to start at once.
    static constexpr juce::uint32 quietPeriodMs = 2500;
    struct Pacing
    {
        juce::uint32 quietPeriodMs = VornDocumentController::quietPeriodMs;
        int ticksPerSchedule = 5;
    };
    void setPacing(Pacing newPacing) { pacing = newPacing; }

    // The host's thread waits for reads in progress (to take its readers back, and then for the
    // analysis to stop) at most this long in all in one edit cycle, and the controller's
    // destruction not at all once the cycle before it gave up on one. What is still in a read
    // then is left to it, logged, with all it uses, and finds the controller's sources gone.
    static constexpr juce::uint32 readPatienceMs = 5000;

    // After a failed read the next waits 1 s, then twice as long after every further failure,
    // up to a minute.
    static juce::uint32 retryDelayMs(int failedReads);

    // Where clips kept in memory get their room; replaceable so that a test can run out of it.
    // None (an empty function): no clip is kept in memory, every one is read through the host.
    void setSampleAllocator(SampleAllocator newAllocator) { allocator = std::move(newAllocator); }

    // Points where a test steps in to make a race happen at its worst moment. Set them before
    // the reads they concern start.
    struct Probes
    {
        // Message thread: a tick has read a source's envelope version but not yet its envelope.
        std::function<void()> whileTakingAnalysis;
        // Analysis thread: a job has read its whole source and is about to publish.
        std::function<void()> beforePublishing;
    };
    Probes probes;

    // What the renderers last reported, written on the audio thread, read for display.
    std::atomic<const void*> reportedRegion{nullptr};
    std::atomic<long long> playheadSamples{0};
    std::atomic<double> playheadSampleRate{0.0};
    std::atomic<bool> playheadPlaying{false};
    std::atomic<juce::uint32> playheadReportMs{0};

    // Bigger clips (samples times channels) are read through the host at playback time.
    static constexpr long long maxCachedSamples = 104857600;
    static constexpr int readBlockSamples = 32768;

private:
    static void markForReading(VornAudioSource& source);
    // Host's thread, inside a call that allows it: fills the reader shelves of `only` (else of
    // every source), and lets every playback renderer take the readers it lacks.
    void supplyReaders(VornAudioSource* only);
    // How many readers of the source the renderers may take beyond those always left free.
    int readersForRenderers(const VornAudioSource& source);
    void dropRenderersReaders(VornAudioSource& source);
    // The renderers' readers of the source, made anew: what a read-ahead holds is of no use.
    void renewReaders(VornAudioSource& source);
    std::vector<VornPlaybackRenderer*> playbackRenderers();
    // Host's thread: when this edit cycle's waiting for reads ends, from its first wait on; and
    // what a wait that ended found (false: it gave up on a read, which is logged).
    juce::uint32 readDeadline();
    void noteReadsEnded(bool ended, const juce::ARAAudioSource* source);
    bool mayStartAnalysis(VornAudioSource& source, juce::uint32 now);
    void startAnalysis(VornAudioSource& source);
    void updateSegments(VornAudioSource& source);
    // Whether some clip of the source has segments or a suggestion older than its controls,
    // its range or the source's analysis.
    static bool segmentsOrSuggestionsBehind(VornAudioSource& source, int envelopeVersion);
    static void updateSuggestions(VornAudioSource& source, const vorn::Envelope& envelope,
                                  int envelopeVersion);

    Pacing pacing;
    std::function<juce::uint32()> clock = [] { return juce::Time::getMillisecondCounter(); };
    SampleAllocator allocator = allocateSamples;

    juce::CriticalSection documentLock;
    std::atomic<bool> editing{false};
    std::atomic<juce::uint32> lastEditEndMs;
    // Held for writing during the host's edit cycles; renderers only try it for reading.
    RenderingLock processingLock;
    // The sources, shared with the analysis jobs: emptied when the controller goes, so that a job
    // left in a host read then never reaches its source or the controller.
    struct KnownSources
    {
        // Taken by the message thread and by analysis jobs, always before a source's dataLock.
        juce::CriticalSection lock;
        std::set<VornAudioSource*> sources;
    };
    const std::shared_ptr<KnownSources> known = std::make_shared<KnownSources>();
    std::optional<juce::uint32> readsDeadlineMs;
    bool gaveUpOnRead = false;
    int tickCount = 0;
    // Made by the first read, on the timer's thread: a document that reads nothing (a host
    // scanning the plug-in) starts no thread, and no idle thread wakes in the meantime.
    std::unique_ptr<juce::ThreadPool> analysisPool;
    vorntimer::HostThreadTimer timer{[this] { timerCallback(); }};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VornDocumentController)
};

} // namespace vornara
