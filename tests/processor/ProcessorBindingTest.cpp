/*
 * Binds VornProcessor instances to an in-process ARA document and checks what they log, what
 * reaches their playback renderer and how a simulated transport drives them. A test binds first,
 * then builds a transport around the processor, prepares it and renders. The document uses the
 * recording factory, whose renderer keeps the values it was given, so the assertions read them
 * back from there. The log is a file that outlives a test, so the test that reads it deletes it
 * first.
 */
#include "platform/UserFolders.h"
#include "platform/ara/host/Document.h"
#include "platform/ara/host/MemoryAudioProvider.h"
#include "platform/ara/host/Transport.h"
#include "processor/InProcessEntry.h"
#include "processor/PluginProcessor.h"
#include "tests/support/RecordingController.h"

#include <gtest/gtest.h>

#include <random>

namespace
{

// Keeps the text after the first double space, which drops the time in front, and trims the end so
// that a leftover carriage return cannot spoil the comparison. Other lines, such as those logged
// when an instance is created, are filtered out.
juce::StringArray bindingLines()
{
    juce::StringArray lines, found;
    lines.addLines(vornplatform::logFile().loadFileAsString());
    for (const auto& line : lines)
        if (line.contains("bound to the host's ARA document"))
            found.add(line.fromFirstOccurrenceOf("  ", false, false).trimEnd());
    return found;
}

TEST(ProcessorBinding, EveryCombinationOfRolesLogsItsLine)
{
    vornplatform::logFile().deleteFile();
    arahost::Document document(aratest::recordingFactory());
    // Declared after the document, so that an ASSERT that returns early still destroys the
    // processors first.
    std::vector<std::unique_ptr<VornProcessor>> processors;
    juce::StringArray expected;
    for (int mask = 0; mask < 8; ++mask)
    {
        // Each bit of the mask is one role: 5 is binary 101, a playback renderer and an editor
        // view without an editor renderer.
        const arahost::Roles roles{(mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0};
        processors.push_back(std::make_unique<VornProcessor>());
        EXPECT_FALSE(processors.back()->isBoundToHost());
        auto* instance = document.bind(vornentry::binding(*processors.back()), roles);
        ASSERT_NE(instance, nullptr);
        EXPECT_TRUE(processors.back()->isBoundToHost());
        EXPECT_EQ(instance->hasPlaybackRenderer(), roles.playbackRenderer);
        const auto yesNo = [](bool b) { return juce::String(b ? "yes" : "no"); };
        expected.add("bound to the host's ARA document: playback renderer " +
                     yesNo(roles.playbackRenderer) + ", editor renderer " +
                     yesNo(roles.editorRenderer) + ", editor view " + yesNo(roles.editorView));
    }
    EXPECT_EQ(bindingLines(), expected);
    processors.clear(); // instances go before their document
}

struct BoundProcessor : ::testing::Test
{
    // Members are destroyed in reverse order, so the processor goes before the document it is
    // bound to; keep this order.
    arahost::Document document{aratest::recordingFactory()};
    VornProcessor processor;

    // The tests use the result unchecked, so they must first bind with the playback renderer role.
    aratest::ConstantRenderer* renderer() const
    {
        return processor.getPlaybackRenderer<aratest::ConstantRenderer>();
    }
};

TEST_F(BoundProcessor, PreparesProcessesAndReleasesItsRenderers)
{
    document.bind(vornentry::binding(processor), {true, true, false});
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add(juce::AudioChannelSet::mono());
    mono.outputBuses.add(juce::AudioChannelSet::mono());
    ASSERT_TRUE(processor.setBusesLayout(mono));

    arahost::Transport transport(processor, {44100.0, 256, false});
    transport.prepare();
    EXPECT_EQ(renderer()->preparedRate, 44100.0);
    EXPECT_EQ(renderer()->preparedBlockSize, 256);
    EXPECT_EQ(renderer()->preparedChannels, 1);
    EXPECT_FALSE(renderer()->preparedAlwaysNonRealtime);

    juce::AudioBuffer<float> input(1, 1000);
    // The input is silent, so the 0.25 expected in the output below has to come from the renderer.
    input.clear();
    const auto output = transport.render(1000, &input);
    // 1000 samples in blocks of 256 make three full blocks and one of 232.
    EXPECT_EQ(renderer()->blockCount, 4);
    EXPECT_FALSE(renderer()->lastBlockRealtime); // offline transport
    for (int i = 0; i < output.getNumSamples(); ++i)
        ASSERT_EQ(output.getSample(0, i), 0.25f) << i;
    EXPECT_EQ(processor.getTailLengthSeconds(), 0.0);

    transport.release();
    EXPECT_EQ(renderer()->releaseCount, 1);
}

TEST_F(BoundProcessor, PositionRequestsMoveTheTransport)
{
    document.bind(vornentry::binding(processor), {true, false, true});
    arahost::Transport transport(processor, {48000.0, 480, true});
    document.followPositionRequests(&transport);
    transport.prepare();
    transport.setPositionInSamples(1000);
    transport.setPlaying(true);

    auto* playbackController = processor.getDocumentController()->getHostPlaybackController();
    ASSERT_NE(playbackController, nullptr);
    playbackController->requestSetPlaybackPosition(2.0);
    transport.render(960);
    // 2.0 s at 48000 Hz is sample 96000, and 960 samples are two blocks of 480, so the last block
    // starts at 96480.
    EXPECT_EQ(renderer()->lastPosition, 96000 + 480); // moved before the first block
    EXPECT_TRUE(renderer()->lastBlockRealtime);
    EXPECT_EQ(transport.getPositionInSamples(), 96000 + 960);
    EXPECT_EQ(document.getPositionRequests(), std::vector<double>{2.0});

    playbackController->requestStopPlayback();
    // Rendering goes on after the stop request, but the position must no longer advance.
    transport.render(480);
    EXPECT_EQ(transport.getPositionInSamples(), 96000 + 960);
}

TEST(ProcessorBinding, HostWithoutPlaybackControllerOffersNone)
{
    arahost::DocumentOptions options;
    options.offersPlaybackController = false;
    arahost::Document document(aratest::recordingFactory(), options);
    VornProcessor processor;
    document.bind(vornentry::binding(processor), {});
    EXPECT_EQ(processor.getDocumentController()->getHostPlaybackController(), nullptr);
}

// The transport itself must not touch the audio: an unbound processor passes it through.
TEST(ProcessorBinding, TransportOutputOfAnUnboundProcessorEqualsItsInput)
{
    std::mt19937 random(99);
    std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
    juce::AudioBuffer<float> input(2, 5000);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < input.getNumSamples(); ++i)
            input.setSample(c, i, sample(random));

    for (const bool realtime : {false, true})
    {
        VornProcessor processor;
        arahost::Transport transport(processor, {96000.0, 333, realtime});
        transport.prepare();
        transport.setPlaying(true);
        // 5000 samples in blocks of 333 are fifteen full blocks and one of 5, so a short last
        // block is covered too.
        const auto output = transport.render(input.getNumSamples(), &input);
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(0, std::memcmp(output.getReadPointer(c), input.getReadPointer(c),
                                     sizeof(float) * 5000))
                << "realtime " << realtime;
        EXPECT_EQ(transport.getPositionInSamples(), 5000);
    }
}

} // namespace
