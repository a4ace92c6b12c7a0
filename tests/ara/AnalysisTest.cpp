#include "tests/support/DocumentFixture.h"

namespace
{

using Analysis = vorntest::DocumentFixture;
using vornara::VornDocumentController;

TEST_F(Analysis, EnvelopeStepsAlignToTheClipStart)
{
    // 48 kHz: 48 samples per step. A length that is a multiple of the step gets no extra step;
    // one sample more gives a final step of one sample.
    for (const juce::int64 length : {48 * 700, 48 * 700 + 1})
    {
        std::vector<float> samples(static_cast<size_t>(length), 0.25f);
        samples.back() = -0.75f;
        const auto source = addSource(memoryAudio({samples}, 48000.0));
        analyse(source);

        const auto envelope = plugIn(source)->copyEnvelope();
        ASSERT_NE(envelope, nullptr) << length;
        EXPECT_EQ(envelope->samplesPerStep, 48);
        EXPECT_EQ(envelope->numSamples, length);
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
    const auto source = addSource(memoryAudio({{0.1f, nan, 0.0f, 0.0f}, {-0.3f, 0.2f, nan, 0.0f}}));
    analyse(source);
    const auto envelope = plugIn(source)->copyEnvelope();
    ASSERT_NE(envelope, nullptr);
    EXPECT_EQ(envelope->levels, (std::vector<float>{0.3f, 0.2f, 0.0f, 0.0f}));
    const auto cache = plugIn(source)->copyCache();
    ASSERT_NE(cache, nullptr);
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
    analyse(source);
    ASSERT_NE(plugIn(source)->copyEnvelope(), nullptr);
    EXPECT_EQ(audio->getReadCount() - readsBefore, (200000 + 32767) / 32768);
}

TEST_F(Analysis, ASourceDestroyedWhileReadPublishesNothingAndCrashesNothing)
{
    auto audio = std::make_shared<arahost::TestAudioProvider>(
        std::make_shared<vorntest::GeneratedProvider>(2, 48000.0, 48000 * 10, 0.5f));
    audio->setDelayMs(20);
    const auto source = addSource(audio);
    const auto reading = plugIn(source)->reading;
    schedulingTick(VornDocumentController::quietPeriodMs);
    ASSERT_TRUE(*reading);
    ASSERT_TRUE(waitFor([&] { return audio->getReadCount() > 0; }));
    document->destroySource(source);
    ASSERT_TRUE(waitFor([&] { return !*reading; }));
    controller()->timerCallback();
}

TEST_F(Analysis, DestroyingTheControllerStopsALongReadWellWithinFiveSeconds)
{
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

TEST_F(Analysis, NothingIsReadDuringAnEditCycleNorWithinTheQuietPeriodAfterIt)
{
    const auto source = addSource(memoryAudio({{0.5f, 0.5f}}));
    auto* s = plugIn(source);

    schedulingTick(VornDocumentController::quietPeriodMs - 1);
    EXPECT_FALSE(*s->reading) << "read within the quiet period after creation";

    document->beginEditing();
    schedulingTick(10000);
    EXPECT_FALSE(*s->reading) << "read during an edit cycle";
    document->endEditing();

    schedulingTick(VornDocumentController::quietPeriodMs - 1);
    EXPECT_FALSE(*s->reading) << "read 2499 ms after an edit cycle";
    EXPECT_TRUE(s->needsReading);

    schedulingTick(1);
    EXPECT_TRUE(waitFor([&] { return s->copyEnvelope() != nullptr; }));
}

TEST_F(Analysis, OnlyScheduledTicksStartReads)
{
    const auto source = addSource(memoryAudio({{0.5f, 0.5f}}));
    now += VornDocumentController::quietPeriodMs;
    for (int i = 0; i < 4; ++i)
    {
        controller()->timerCallback();
        ++ticks;
    }
    EXPECT_TRUE(plugIn(source)->needsReading);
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
    controls.thresholdDb = -10.0f;
    controls.preRollMs = 0.0f;
    controls.tailMs = 0.0f;
    plugIn(a)->setControls(controls);
    controller()->timerCallback();

    EXPECT_EQ(*plugIn(a)->copySegments(), (std::vector<vorn::Segment>{{600, 700}}));
    EXPECT_EQ(plugIn(b)->copySegments(), before);
}

TEST_F(Analysis, ASilentClipGivesEmptySegmentsAndAZeroPeak)
{
    const auto source = addSource(memoryAudio({std::vector<float>(500, 0.0f)}));
    const auto modification = document->createModification(source);
    analyse(source);
    EXPECT_TRUE(
        logLines().contains("finished reading: 500 steps, loudest peak 0.000, kept in memory"));
    ASSERT_NE(plugIn(modification)->copySegments(), nullptr);
    EXPECT_TRUE(plugIn(modification)->copySegments()->empty());
}

TEST_F(Analysis, SeveralSourcesEachGetAJobOnTheSameTick)
{
    const auto first = addSource(memoryAudio({{0.5f, 0.1f}}));
    const auto second = addSource(memoryAudio({{0.2f, 0.3f}}));
    schedulingTick(VornDocumentController::quietPeriodMs);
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

    auto* m = document.plugInModification<VornAudioModification>(modification);
    const auto deadline = juce::Time::getMillisecondCounter() + 15000;
    while (m->copySegments() == nullptr && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    ASSERT_NE(m->copySegments(), nullptr);
    EXPECT_EQ(*m->copySegments(), (std::vector<vorn::Segment>{{24000 - 480, 24480 + 7200}}));
}

} // namespace
