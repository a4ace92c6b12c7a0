/*
 * Makes the calls a host would make on its document and checks what they leave in the plug-in: the
 * log lines, the flag that asks for a clip to be read, the settings a new or cloned clip starts
 * with, and the processing lock. Where a test looks at a clip's state, plugIn() gives the
 * plug-in's object for the host's one. The last test uses HeldAudio to keep a read in progress
 * while it times the host's calls, with a second thread to end the read.
 */
#include "common/VornDefaults.h"
#include "tests/support/DocumentFixture.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace
{

using Controller = vorntest::DocumentFixture;

TEST_F(Controller, LogsWhatTheHostDoesToItsClips)
{
    const auto source = addSource(memoryAudio({{0.5f, 0.25f, 0.0f}}, 44100.0), juce::String("Vox"));
    document->notifyContentChanged(source, ARA::ContentUpdateScopes::samplesAreAffected());
    document->notifyContentChanged(source, ARA::ContentUpdateScopes::notesAreAffected());
    document->enableSampleAccess(source, false);
    const auto unnamed = addSource(memoryAudio({{0.5f}}, 48000.0), std::nullopt);
    juce::ignoreUnused(unnamed);

    // Stops short of the access state, because each line tells the state after its call: "on"
    // until the host disables access, then "off".
    const auto vox =
        juce::String("'Vox', ") + juce::String(44100.0) + " Hz, 1 ch, 3 samples, access ";
    // The change of notes has no entry here: after "audio changed" the next line is already the
    // disabling of access.
    const juce::String expected[] = {
        "document controller created",
        "host created an audio source",
        "host enabled sample access for " + vox + "on'",
        "audio changed in " + vox + "on'",
        "host disabled sample access for " + vox + "off'",
        "host created an audio source",
        "host enabled sample access for '(unnamed)', " + juce::String(48000.0) +
            " Hz, 1 ch, 1 samples, access on'",
    };
    // The count must follow the list above; an entry added without raising it would not be
    // compared.
    EXPECT_EQ(logLines(), juce::StringArray(expected, 7));
}

TEST_F(Controller, SampleAccessAndContentChangesMarkTheClipForReading)
{
    const auto source = addSource(memoryAudio({{0.5f, 0.25f}}));
    analyse(source);
    auto* s = plugIn(source);
    // The flag has to be down first, or the checks below could not tell which call raised it.
    ASSERT_FALSE(s->needsReading);

    document->notifyContentChanged(source, ARA::ContentUpdateScopes::notesAreAffected());
    EXPECT_FALSE(s->needsReading) << "samples unchanged";
    document->enableSampleAccess(source, false);
    EXPECT_FALSE(s->needsReading) << "access disabled";
    document->enableSampleAccess(source, true);
    EXPECT_TRUE(s->needsReading) << "access enabled";

    // Reading the clip lowers the flag that enabling access raised, so the next check sees only
    // the change of samples.
    analyse(source);
    document->notifyContentChanged(source, ARA::ContentUpdateScopes::samplesAreAffected());
    EXPECT_TRUE(s->needsReading) << "samples changed";
}

TEST_F(Controller, NewSourceStartsUnread)
{
    const auto source = addSource(memoryAudio({{0.5f}}), juce::String("Take"), false);
    auto* s = plugIn(source);
    EXPECT_TRUE(s->needsReading);
    EXPECT_EQ(s->copyEnvelope(), nullptr);
    EXPECT_EQ(s->copyCache(), nullptr);
    EXPECT_EQ(s->envelopeVersion, 0);
}

TEST_F(Controller, NewClipsStartFromSavedDefaultsAndCopiesFromTheirOriginal)
{
    vorn::Controls saved;
    saved.thresholdDb = -30.0f;
    saved.allSilences = true;
    saved.trimOn = false;
    // Has to come before createModification, as the new clip takes its settings from what is saved
    // by then.
    vorndefaults::save(saved);

    const auto source = addSource(memoryAudio({{0.5f}}));
    const auto fresh = document->createModification(source);
    auto* m = plugIn(fresh);
    EXPECT_EQ(m->thresholdDb, -30.0f);
    EXPECT_TRUE(m->allSilences);
    EXPECT_TRUE(m->trimOn) << "defaults never switch trimming off";
    EXPECT_EQ(m->controlsVersion, 1);

    // -12 dB differs from the saved -30 dB, and trimming is off where a new clip has it on, so the
    // copy's values can only come from the original.
    auto own = m->getControls();
    own.thresholdDb = -12.0f;
    own.trimOn = false;
    m->setControls(own);
    const auto copy = document->cloneModification(fresh);
    EXPECT_EQ(plugIn(copy)->thresholdDb, -12.0f);
    EXPECT_FALSE(plugIn(copy)->trimOn);
    EXPECT_EQ(plugIn(copy)->controlsVersion, 1);
    EXPECT_EQ(m->thresholdDb, -12.0f) << "the original keeps its own";
}

TEST_F(Controller, EditCyclesHoldTheProcessingLockAgainstRenderers)
{
    EXPECT_TRUE(controller()->getProcessingLock(0).isLocked());
    document->beginEditing();
    bool lockedDuringEdit = true;
    // Asked from another thread because the editing thread can enter a lock it already holds. The
    // flag starts as true, so the test passes only if the renderer was really refused.
    std::thread renderer([&] { lockedDuringEdit = controller()->getProcessingLock(0).isLocked(); });
    renderer.join();
    EXPECT_FALSE(lockedDuringEdit);
    document->endEditing();
    EXPECT_TRUE(controller()->getProcessingLock(0).isLocked());
}

} // namespace

namespace
{

// The host's audio, whose reads wait until the test lets them go on.
class HeldAudio : public arahost::AudioProvider
{
public:
    int getNumChannels() const override { return 1; }
    double getSampleRate() const override { return 48000.0; }
    juce::int64 getNumSamples() const override { return 96000; }
    bool read(float* const* channels, juce::int64, int count) override
    {
        std::fill(channels[0], channels[0] + count, 0.25f);
        // Raised before the wait, so the test can tell that a read has begun and is being held.
        reading = true;
        std::unique_lock<std::mutex> lock(mutex);
        // The condition is checked before sleeping, so a read that comes after letGoOn() returns
        // without waiting.
        released.wait(lock, [this] { return letGo; });
        return true;
    }

    void letGoOn()
    {
        {
            // Setting the flag under the mutex keeps a reader from missing the wake-up between
            // checking the flag and falling asleep.
            const std::lock_guard<std::mutex> lock(mutex);
            letGo = true;
        }
        released.notify_all();
    }

    std::atomic<bool> reading{false};

private:
    std::mutex mutex;
    std::condition_variable released;
    bool letGo = false;
};

// A host read in progress on the analysis thread: the host's own calls that make readers go on
// without waiting for it (a host whose reads wait for its own thread would hang for good).
TEST_F(Controller, TheHostsCallsDoNotWaitForAReadInProgress)
{
    const auto audio = std::make_shared<HeldAudio>();
    const auto source = addSource(audio);
    schedulingTick(vornara::VornDocumentController::quietPeriodMs);
    // Without a read in progress the calls below would have nothing to wait for, and their time
    // would prove nothing.
    ASSERT_TRUE(waitFor([&] { return audio->reading.load(); }));

    // Should a call wait, the read goes on after a while, so that the test ends.
    std::atomic<bool> returned{false};
    std::thread rescue(
        [&]
        {
            // Goes on as soon as the calls have returned, or after 3000 ms. A call that waited for
            // the read would thus take about 3 s, well over the 1000 ms allowed, and fail the test
            // instead of hanging it.
            waitFor([&] { return returned.load(); }, 3000);
            audio->letGoOn();
        });
    const auto started = std::chrono::steady_clock::now();
    document->beginEditing();
    document->endEditing();
    document->updateSource(source,
                           []
                           {
                               arahost::SourceOptions o;
                               o.name = juce::String("Take 2");
                               return o;
                           }());
    const auto tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - started)
                            .count();
    // Set before the join, which would otherwise last until the rescue thread's 3000 ms are over.
    returned = true;
    rescue.join();
    EXPECT_LT(tookMs, 1000);
}

} // namespace
