#include "ara/ObjectsByRef.h"
#include "tests/support/DocumentFixture.h"
#include "tests/support/LockHolder.h"
#include "tests/support/Patience.h"

namespace
{

using Analysis = vorntest::DocumentFixture;
using vornara::VornDocumentController;

// Holds a thread at a probe until the test lets it go.
class Gate
{
public:
    void arriveAndWait()
    {
        arrived = true;
        while (!released)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    bool waitForArrival() const
    {
        for (int ms = 0; ms < vorntest::patienceMs && !arrived; ++ms)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return arrived;
    }
    void release() { released = true; }

private:
    std::atomic<bool> arrived{false}, released{false};
};

// The host's audio, delivered slowly: the second read waits until the test lets it go.
class BlockingProvider : public arahost::AudioProvider
{
public:
    explicit BlockingProvider(std::shared_ptr<arahost::AudioProvider> wrapped)
        : inner(std::move(wrapped))
    {
    }
    int getNumChannels() const override { return inner->getNumChannels(); }
    double getSampleRate() const override { return inner->getSampleRate(); }
    juce::int64 getNumSamples() const override { return inner->getNumSamples(); }
    bool read(float* const* channels, juce::int64 position, int count) override
    {
        // Only the second read blocks; the first has gone through, so the job is caught in the
        // middle of a clip.
        if (++reads == 2)
            gate.arriveAndWait();
        return inner->read(channels, position, count);
    }

    bool waitUntilBlocked() const { return gate.waitForArrival(); }
    void releaseAfterMs(int ms)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        gate.release();
    }

private:
    std::shared_ptr<arahost::AudioProvider> inner;
    std::atomic<int> reads{0};
    Gate gate;
};

TEST_F(Analysis, EnvelopeStepsAlignToTheClipStart)
{
    // 48 kHz: 48 samples per step. A length that is a multiple of the step gets no extra step;
    // one sample more gives a final step of one sample.
    for (const juce::int64 length : {48 * 700, 48 * 700 + 1})
    {
        std::vector<float> samples(static_cast<size_t>(length), 0.25f);
        // Negative, so the expected 0.75 shows that a level is the magnitude of the peak.
        samples.back() = -0.75f;
        const auto source = addSource(memoryAudio({samples}, 48000.0));
        analyse(source);

        const auto envelope = plugIn(source)->copyEnvelope();
        ASSERT_NE(envelope, nullptr) << length;
        EXPECT_EQ(envelope->samplesPerStep, 48);
        EXPECT_EQ(envelope->numSamples, length);
        // 33600 samples give 33647 / 48 = 700 steps, and 33601 give 33648 / 48 = 701.
        EXPECT_EQ(envelope->levels.size(), static_cast<size_t>((length + 47) / 48)) << length;
        EXPECT_EQ(envelope->levels.back(), 0.75f);
        EXPECT_EQ(envelope->levels.front(), 0.25f);
        EXPECT_EQ(plugIn(source)->envelopeVersion, 1);
        document->destroySource(source);
    }
}

TEST_F(Analysis, PeakIsTakenOverAllChannelsAndIgnoresNaN)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The peaks by position are the larger of 0.1 and 0.3, then 0.2 and 0 with the NaN passed
    // over, then 0; there is one level per sample at this rate.
    const auto source = addSource(memoryAudio({{0.1f, nan, 0.0f, 0.0f}, {-0.3f, 0.2f, nan, 0.0f}}));
    analyse(source);
    const auto envelope = plugIn(source)->copyEnvelope();
    ASSERT_NE(envelope, nullptr);
    EXPECT_EQ(envelope->levels, (std::vector<float>{0.3f, 0.2f, 0.0f, 0.0f}));
    const auto cache = plugIn(source)->copyCache();
    ASSERT_NE(cache, nullptr);
    // The cache keeps the samples as read, sign included, unlike the levels.
    EXPECT_EQ(cache->channels[1][0], -0.3f);
}

TEST_F(Analysis, KeepsUpToTheMemoryLimitInMemory)
{
    const auto limit = VornDocumentController::maxCachedSamples;
    struct Row
    {
        int channels;
        juce::int64 length;
        bool kept;
    };
    // The limit counts the samples of all channels together: two channels of half the limit fit,
    // and one channel with one sample more than the limit does not.
    for (const auto& row : {Row{2, limit / 2, true}, Row{1, limit + 1, false}})
    {
        const auto source = addSource(
            std::make_shared<vorntest::GeneratedProvider>(row.channels, 48000.0, row.length, 0.5f));
        analyse(source);
        ASSERT_NE(plugIn(source)->copyEnvelope(), nullptr);
        const auto cache = plugIn(source)->copyCache();
        EXPECT_EQ(cache != nullptr, row.kept) << row.length;
        EXPECT_TRUE(logLines().contains(
            juce::String("finished reading: ") + juce::String((row.length + 47) / 48) +
            " steps, loudest peak 0.500" +
            (row.kept ? ", kept in memory" : ", too big to keep in memory")))
            << logLines().joinIntoString("\n");
        document->destroySource(source);
    }
}

TEST_F(Analysis, AFailedReadIsLoggedAndTheClipReadAgainFromTheStart)
{
    auto audio = std::make_shared<arahost::TestAudioProvider>(
        std::make_shared<vorntest::GeneratedProvider>(1, 48000.0, 200000, 0.5f));
    // 65536 is two reads of 32768, so the third read is the first to fail.
    audio->failFrom(65536);
    const auto source = addSource(audio);
    analyse(source);
    EXPECT_TRUE(logLines().contains("reading 'Take', " + juce::String(48000.0) +
                                    " Hz, 1 ch, 200000 samples, access on"));
    EXPECT_TRUE(logLines().contains("reading the audio failed at sample 65536; will retry"));
    EXPECT_EQ(plugIn(source)->copyEnvelope(), nullptr);
    EXPECT_TRUE(plugIn(source)->needsReading);

    audio->failFrom(-1);
    const int readsBefore = audio->getReadCount();
    schedulingTick(); // notices the failure; the retry waits a while
    analyse(source);
    ASSERT_NE(plugIn(source)->copyEnvelope(), nullptr);
    // A full pass takes 232767 / 32768 = 7 reads. Carrying on from sample 65536 would take only 5,
    // so the count proves a fresh start.
    EXPECT_EQ(audio->getReadCount() - readsBefore, (200000 + 32767) / 32768);
}

// The job has read everything when its source goes and a new source is made at the same
// address; the old recording must not land in the new clip.
TEST_F(Analysis, AReadWhoseSourceIsGoneNeverLandsInANewSourceAtItsAddress)
{
    Gate publishing;
    // Holds the job after its last read and before its result reaches the source.
    controller()->probes.beforePublishing = [&] { publishing.arriveAndWait(); };
    const auto old = addSource(memoryAudio({std::vector<float>(1000, 0.5f)}));
    auto* oldAddress = plugIn(old);
    // Copied now, because the flag is still awaited after the source that held it has been
    // destroyed.
    const auto reading = oldAddress->reading;
    schedulingTick(VornDocumentController::quietPeriodMs);
    ASSERT_TRUE(publishing.waitForArrival());

    document->destroySource(old);
    // Sources that came elsewhere stay, so that the allocator runs out of other places.
    VornAudioSource* reused = nullptr;
    // The old address is only compared here, not dereferenced. No tick runs for the new sources,
    // so nothing but the old job could fill them.
    for (int attempt = 0; attempt < 200 && reused == nullptr; ++attempt)
    {
        auto* fresh = plugIn(addSource(memoryAudio({std::vector<float>(1000, 0.0f)})));
        if (fresh == oldAddress)
            reused = fresh;
    }
    // Released before the test may be skipped, so that the job can end either way.
    publishing.release();
    ASSERT_TRUE(waitFor([&] { return !*reading; }));

    if (reused == nullptr)
        GTEST_SKIP() << "no new source came at the old address (a sanitizer's quarantine)";
    EXPECT_EQ(reused->copyCache(), nullptr);
    EXPECT_EQ(reused->copyEnvelope(), nullptr);
    EXPECT_EQ(reused->envelopeVersion, 0);
    EXPECT_TRUE(reused->needsReading);
}

// The tick has read the version when a re-read of new audio publishes: the segments must
// still come to follow the new audio.
TEST_F(Analysis, SegmentsFollowAReReadThatPublishesInTheMiddleOfATick)
{
    std::vector<float> before(1000, 0.0f), after(1000, 0.0f);
    std::fill(before.begin() + 300, before.begin() + 400, 0.5f);
    std::fill(after.begin() + 600, after.begin() + 700, 0.5f);
    auto audio = memoryAudio({before});
    const auto source = addSource(audio);
    const auto modification = document->createModification(source);
    analyse(source);
    ASSERT_EQ(*plugIn(modification)->copySegments(), (std::vector<vorn::Segment>{{290, 550}}));

    juce::AudioBuffer<float> changed(1, 1000);
    std::copy(after.begin(), after.end(), changed.getWritePointer(0));
    audio->replaceContent(std::move(changed));
    document->notifyContentChanged(source, ARA::ContentUpdateScopes::samplesAreAffected());
    // The tick that starts the re-read takes the analysis right after: let the read finish
    // there.
    auto* s = plugIn(source);
    controller()->probes.whileTakingAnalysis = [&]
    {
        if (*s->reading)
        {
            ASSERT_TRUE(waitFor([&] { return !*s->reading; }));
        }
    };
    schedulingTick(VornDocumentController::quietPeriodMs);
    ASSERT_EQ(s->envelopeVersion, 3); // forgotten, then read again
    controller()->timerCallback();
    EXPECT_EQ(*plugIn(modification)->copySegments(), (std::vector<vorn::Segment>{{590, 850}}));
}

TEST_F(Analysis, AClipTheMemoryCannotHoldIsReadThroughTheHostInstead)
{
    int asked = 0;
    // Refuses the memory, and is asked just once for the whole clip: 4000 samples x 1 channel.
    controller()->setSampleAllocator(
        [&](size_t numSamples) -> std::unique_ptr<float[]>
        {
            ++asked;
            EXPECT_EQ(numSamples, 4000u);
            return nullptr;
        });
    const auto source = addSource(memoryAudio({std::vector<float>(4000, 0.25f)}));
    analyse(source);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(plugIn(source)->copyCache(), nullptr);
    const auto envelope = plugIn(source)->copyEnvelope();
    ASSERT_NE(envelope, nullptr);
    EXPECT_EQ(envelope->levels, std::vector<float>(4000, 0.25f));
    EXPECT_TRUE(logLines().contains(
        "no memory to keep 4000 samples x 1 ch; reading through the host instead"));
    EXPECT_TRUE(logLines().contains(
        "finished reading: 4000 steps, loudest peak 0.250, too big to keep in memory"));
}

// A batch host that plays every clip once keeps none in memory.
TEST_F(Analysis, WithoutAnAllocatorNoClipIsKeptInMemory)
{
    // An empty allocator turns caching off, where the test before has one that fails.
    controller()->setSampleAllocator(nullptr);
    const auto source = addSource(memoryAudio({std::vector<float>(4000, 0.25f)}));
    analyse(source);
    EXPECT_EQ(plugIn(source)->copyCache(), nullptr);
    const auto envelope = plugIn(source)->copyEnvelope();
    ASSERT_NE(envelope, nullptr);
    EXPECT_EQ(envelope->levels, std::vector<float>(4000, 0.25f));
}

// A clip that cannot be read is tried again after 1 s, then 2 s, 4 s... up to a minute, and
// its failure is logged once.
TEST_F(Analysis, FailingReadsBackOffAndAreLoggedOnce)
{
    auto audio = std::make_shared<arahost::TestAudioProvider>(
        std::make_shared<vorntest::GeneratedProvider>(1, 1000.0, 5000, 0.5f));
    audio->failFrom(0);
    const auto source = addSource(audio);
    auto* s = plugIn(source);
    const auto readOnce = [&]
    {
        // A finished job that still leaves needsReading set is a failed one. The assertions leave
        // only this lambda, not the test.
        ASSERT_TRUE(waitFor([&] { return !*s->reading; }));
        ASSERT_TRUE(s->needsReading);
    };
    schedulingTick(VornDocumentController::quietPeriodMs);
    readOnce();
    for (const juce::uint32 delay : {1000u, 2000u, 4000u})
    {
        schedulingTick(); // notices the failure
        const int failures = s->failedReads;
        // One millisecond short of the delay nothing may start; the next millisecond must start
        // the retry.
        schedulingTick(delay - 1);
        EXPECT_TRUE(s->needsReading && !*s->reading) << "retried before " << delay << " ms";
        schedulingTick(1);
        // The retry may fail again before this thread looks: count the failures it leaves.
        readOnce();
        EXPECT_EQ(s->failedReads, failures + 1) << "not retried after " << delay << " ms";
    }
    EXPECT_EQ(s->failedReads, 4);
    // Cuts off what was logged up to the access change; the rest must be just two lines, though
    // four reads were started and failed.
    EXPECT_EQ(logLines().joinIntoString("\n").fromFirstOccurrenceOf("access on'\n", false, false),
              "reading 'Take', " + juce::String(1000.0) +
                  " Hz, 1 ch, 5000 samples, access on\n"
                  "reading the audio failed at sample 0; will retry");

    // New audio from the host is read at once, and a success ends the backing off.
    audio->failFrom(-1);
    document->notifyContentChanged(source, ARA::ContentUpdateScopes::samplesAreAffected());
    // After four failures the delay would be 8 s, so success after the quiet period alone shows
    // that new audio skips it.
    schedulingTick(VornDocumentController::quietPeriodMs);
    ASSERT_TRUE(waitFor([&] { return s->copyEnvelope() != nullptr; }));
    EXPECT_EQ(s->failedReads, 0);

    struct Row
    {
        int failures;
        juce::uint32 delayMs;
    };
    // The delay doubles from 1000 ms: six failures give 1000 x 2^5 = 32000, while seven would give
    // 64000 and are capped at 60000. The row with 1000 failures checks that the doubling does not
    // overflow.
    for (const auto row :
         {Row{0, 0}, Row{1, 1000}, Row{2, 2000}, Row{6, 32000}, Row{7, 60000}, Row{1000, 60000}})
        EXPECT_EQ(VornDocumentController::retryDelayMs(row.failures), row.delayMs) << row.failures;
}

// The document goes while the job waits for a read that the host is slow to deliver: the
// controller waits for the job, which stops without publishing.
TEST_F(Analysis, DestroyingTheDocumentDuringASlowReadWaitsForTheJob)
{
    auto slow = std::make_shared<BlockingProvider>(
        std::make_shared<vorntest::GeneratedProvider>(2, 48000.0, 48000 * 10, 0.5f));
    addSource(slow);
    schedulingTick(VornDocumentController::quietPeriodMs);
    ASSERT_TRUE(slow->waitUntilBlocked());

    // Started before the reset, which blocks this thread until the job has stopped, so this thread
    // could not release the read itself.
    std::thread host([&] { slow->releaseAfterMs(300); });
    document.reset();
    host.join();
    EXPECT_FALSE(logLines().joinIntoString("\n").contains("finished reading"));
}

// A job that takes longer to stop than the host can wait, here just before it publishes: the
// controller gives up after 5 s and returns, and the job, let go long after, publishes nothing.
TEST_F(Analysis, TheControllerGivesUpOnAJobThatIsSlowToStopAfterFiveSeconds)
{
    Gate publishing;
    controller()->probes.beforePublishing = [&] { publishing.arriveAndWait(); };
    const auto source = addSource(memoryAudio({std::vector<float>(1000, 0.5f)}));
    const auto reading = plugIn(source)->reading;
    schedulingTick(VornDocumentController::quietPeriodMs);
    ASSERT_TRUE(publishing.waitForArrival());

    const auto started = std::chrono::steady_clock::now();
    document.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(9000));
    EXPECT_TRUE(
        logLines().contains("gave up waiting for the analysis to stop; it ends on its own"));
    publishing.release();
    EXPECT_TRUE(waitFor([&] { return !*reading; }));
}

TEST_F(Analysis, DestroyingTheControllerStopsALongReadWellWithinFiveSeconds)
{
    // An hour at 50 ms a read: 172800000 / 32768 is about 5274 reads, or 264 s, so ending within 5
    // s means the job was cut short.
    auto audio = std::make_shared<arahost::TestAudioProvider>(
        std::make_shared<vorntest::GeneratedProvider>(2, 48000.0, 48000 * 3600, 0.5f));
    audio->setDelayMs(50);
    addSource(audio);
    schedulingTick(VornDocumentController::quietPeriodMs);
    ASSERT_TRUE(waitFor([&] { return audio->getReadCount() > 0; }));

    const auto started = std::chrono::steady_clock::now();
    document.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(5000));
    EXPECT_FALSE(logLines().joinIntoString("\n").contains("finished reading"));
}

// The host never delivers a read the analysis waits in, and the project closes: the host's thread
// waits for it 5 s in all, then leaves it to the job. When the read at last comes back, failed,
// long after the document went, the job finds no source of its own and ends touching nothing.
TEST_F(Analysis, ClosingGivesUpOnAHostReadThatNeverReturnsAfterFiveSeconds)
{
    auto failing = std::make_shared<arahost::TestAudioProvider>(
        std::make_shared<vorntest::GeneratedProvider>(2, 48000.0, 48000 * 10, 0.5f));
    failing->failFrom(VornDocumentController::readBlockSamples);
    auto stuck = std::make_shared<BlockingProvider>(failing);
    const auto source = addSource(stuck);
    const std::weak_ptr<vornara::SourceReaders> shelf = plugIn(source)->readers;
    const auto reading = plugIn(source)->reading;
    schedulingTick(VornDocumentController::quietPeriodMs);
    ASSERT_TRUE(stuck->waitUntilBlocked());

    const auto started = std::chrono::steady_clock::now();
    document.reset();
    const auto closing = std::chrono::steady_clock::now() - started;
    EXPECT_GE(closing, std::chrono::milliseconds(4900));
    EXPECT_LT(closing, std::chrono::milliseconds(9000));
    const auto log = logLines();
    EXPECT_TRUE(log.contains(
        "gave up on a host read of 'Take', " + juce::String(48000.0) +
        " Hz, 2 ch, 480000 samples, access on' after 5000 ms; its reader is left to it"))
        << log.joinIntoString("\n");
    EXPECT_TRUE(log.contains("gave up waiting for the analysis to stop; it ends on its own"))
        << log.joinIntoString("\n");

    stuck->releaseAfterMs(0);
    EXPECT_TRUE(waitFor([&] { return shelf.expired() && !*reading; }));
}

TEST_F(Analysis, NothingIsReadDuringAnEditCycleNorWithinTheQuietPeriodAfterIt)
{
    const auto source = addSource(memoryAudio({{0.5f, 0.5f}}));
    auto* s = plugIn(source);

    schedulingTick(VornDocumentController::quietPeriodMs - 1);
    EXPECT_FALSE(*s->reading) << "read within the quiet period after creation";

    document->beginEditing();
    // Far longer than the quiet period, so only the open edit cycle holds the read back.
    schedulingTick(10000);
    EXPECT_FALSE(*s->reading) << "read during an edit cycle";
    document->endEditing();

    // The quiet period counts from the end of the edit cycle, not from the creation of the source.
    schedulingTick(VornDocumentController::quietPeriodMs - 1);
    EXPECT_FALSE(*s->reading) << "read 2499 ms after an edit cycle";
    EXPECT_TRUE(s->needsReading);

    schedulingTick(1);
    // Waits for the envelope rather than the reading flag, which such a short read may already
    // have cleared.
    EXPECT_TRUE(waitFor([&] { return s->copyEnvelope() != nullptr; }));
}

TEST_F(Analysis, OnlyScheduledTicksStartReads)
{
    const auto source = addSource(memoryAudio({{0.5f, 0.5f}}));
    // The quiet period is over, so only the tick count holds the read back.
    now += VornDocumentController::quietPeriodMs;
    for (int i = 0; i < 4; ++i)
    {
        controller()->timerCallback();
        ++ticks;
    }
    EXPECT_TRUE(plugIn(source)->needsReading);
    // The fifth callback is the one that schedules.
    controller()->timerCallback();
    ++ticks;
    EXPECT_FALSE(plugIn(source)->needsReading);
}

TEST_F(Analysis, ABatchHostCanHaveReadsStartAtOnce)
{
    controller()->setPacing({0, 1});
    const auto source = addSource(memoryAudio({{0.5f, 0.5f}}));
    controller()->timerCallback();
    EXPECT_FALSE(plugIn(source)->needsReading);
    EXPECT_TRUE(waitFor([&] { return plugIn(source)->copyEnvelope() != nullptr; }));
}

TEST_F(Analysis, AControlChangeReachesOnlyThatClipsSegmentsWithinOneTick)
{
    std::vector<float> samples(1000, 0.0f);
    std::fill(samples.begin() + 300, samples.begin() + 400, 0.05f); // -26 dB
    std::fill(samples.begin() + 600, samples.begin() + 700, 0.5f);  // -6 dB
    const auto source = addSource(memoryAudio({samples}));
    const auto a = document->createModification(source);
    const auto b = document->createModification(source);
    analyse(source);

    const auto before = plugIn(b)->copySegments();
    ASSERT_NE(plugIn(a)->copySegments(), nullptr);
    ASSERT_NE(before, nullptr);

    auto controls = plugIn(a)->getControls();
    // -10 dB lies between the two bursts, so only the one at -6 dB stays. Without pre-roll and
    // tail the segment is the bare burst, 600 to 700.
    controls.thresholdDb = -10.0f;
    controls.preRollMs = 0.0f;
    controls.tailMs = 0.0f;
    plugIn(a)->setControls(controls);
    controller()->timerCallback();

    EXPECT_EQ(*plugIn(a)->copySegments(), (std::vector<vorn::Segment>{{600, 700}}));
    // Compares the pointers: the other clip keeps the very same segments, not an equal copy
    // computed again.
    EXPECT_EQ(plugIn(b)->copySegments(), before);
}

// A renderer only tries a clip's data lock and plays its block without the copy in memory and
// the room tone when it is taken: a tick that finds nothing new must not take it at all.
TEST_F(Analysis, ATickWithNothingNewLeavesTheClipsDataLockAlone)
{
    std::vector<float> samples(1000, 0.0f);
    std::fill(samples.begin() + 300, samples.begin() + 400, 0.5f);
    const auto source = addSource(memoryAudio({samples}));
    const auto modification = document->createModification(source);
    document->createRegion(modification, {});
    analyse(source);
    controller()->timerCallback();

    vorntest::LockHolder holder(plugIn(source)->dataLock);
    controller()->timerCallback();
    EXPECT_FALSE(holder.release()) << "the tick waited for the clip's data lock";
}

TEST_F(Analysis, ASilentClipGivesEmptySegmentsAndAZeroPeak)
{
    const auto source = addSource(memoryAudio({std::vector<float>(500, 0.0f)}));
    const auto modification = document->createModification(source);
    analyse(source);
    EXPECT_TRUE(
        logLines().contains("finished reading: 500 steps, loudest peak 0.000, kept in memory"));
    // Null means not analysed yet; an empty list means analysed with nothing above the threshold.
    ASSERT_NE(plugIn(modification)->copySegments(), nullptr);
    EXPECT_TRUE(plugIn(modification)->copySegments()->empty());
}

TEST_F(Analysis, SeveralSourcesEachGetAJobOnTheSameTick)
{
    const auto first = addSource(memoryAudio({{0.5f, 0.1f}}));
    const auto second = addSource(memoryAudio({{0.2f, 0.3f}}));
    schedulingTick(VornDocumentController::quietPeriodMs);
    // needsReading is cleared when a tick starts the job, so both jobs were started by this one
    // tick.
    EXPECT_FALSE(plugIn(first)->needsReading);
    EXPECT_FALSE(plugIn(second)->needsReading);
    EXPECT_TRUE(waitFor(
        [&] {
            return plugIn(first)->copyEnvelope() != nullptr &&
                   plugIn(second)->copyEnvelope() != nullptr;
        }));
}

// The real 100 ms timer on the real message loop, with the real clock.
TEST(AnalysisOnTheMessageLoop, AClipWithAccessIsAnalysedAndItsSegmentsFollow)
{
    arahost::Document document(createARAFactory());
    std::vector<float> samples(48000, 0.0f);
    std::fill(samples.begin() + 24000, samples.begin() + 24480, 0.5f);
    juce::AudioBuffer<float> buffer(1, 48000);
    std::copy(samples.begin(), samples.end(), buffer.getWritePointer(0));
    arahost::SourceOptions options;
    options.audio = std::make_shared<arahost::MemoryAudioProvider>(std::move(buffer), 48000.0);
    const auto source = document.createSource(options);
    const auto modification = document.createModification(source);
    document.enableSampleAccess(source, true);

    auto* m = vornara::objectOf(document.plugInRef(modification));
    const auto deadline = juce::Time::getMillisecondCounter() + vorntest::patienceMs;
    while (m->copySegments() == nullptr && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    ASSERT_NE(m->copySegments(), nullptr);
    EXPECT_EQ(*m->copySegments(), (std::vector<vorn::Segment>{{24000 - 480, 24480 + 7200}}));
}

} // namespace
