/*
 * Runs both sides of the ARA layer in one process: an arahost document acts as the host, and a
 * RecordingController on the plug-in side logs its callbacks as strings. Tests create sources,
 * modifications and regions through the document, then follow plugInRef and objectOf to the
 * matching plug-in objects and compare the two sides. Audio comes from providers the tests keep a
 * pointer to, so they can slow them down, make them fail or swap their content while a source uses
 * them. Samples can be read only while access to the source is on. Misuse of the host is counted
 * across documents, so tests compare counts before and after.
 */
#include "ara/ObjectsByRef.h"
#include "platform/ara/host/Document.h"
#include "platform/ara/host/MemoryAudioProvider.h"
#include "platform/ara/host/Misuse.h"
#include "platform/ara/host/TestAudioProvider.h"
#include "tests/support/RecordingController.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

namespace
{

using aratest::NumberedModification;
using aratest::RecordingController;

// Every sample different, so a sample from the wrong place or channel shows.
std::shared_ptr<arahost::MemoryAudioProvider> numberedAudio(int channels, int samples,
                                                            double rate = 48000.0)
{
    // The value encodes channel and position: channel 1, sample 5 holds 1000006. The + 1 keeps the
    // first sample of channel 0 from being zero, which would look like a cleared buffer. Values
    // stay unique up to a million samples per channel, and the sizes used here keep them small
    // enough for a float to hold exactly.
    juce::AudioBuffer<float> audio(channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            audio.setSample(c, i, static_cast<float>(c * 1000000 + i + 1));
    return std::make_shared<arahost::MemoryAudioProvider>(std::move(audio), rate);
}

// Member order matters: the controller is looked up in the document and the events belong to the
// controller, so the document has to be built first. GoogleTest makes a new fixture for each test,
// so each log starts with that document's own opening cycle.
struct LayerTest : ::testing::Test
{
    arahost::Document document{aratest::recordingFactory()};
    RecordingController& controller =
        *vornara::controllerOf<RecordingController>(document.getControllerRef());
    std::vector<std::string>& events = controller.events;
    // Taken once the document exists, so misuses() counts just what the test body causes, whatever
    // earlier tests added to the shared count.
    const int misuseAtStart = arahost::misuseCount();
    int misuses() const { return arahost::misuseCount() - misuseAtStart; }
};

TEST_F(LayerTest, FactoryReportsTheBuildsValues)
{
    const auto* factory = aratest::recordingFactory();
    // These are C strings, so the checks compare text; a plain EXPECT_EQ would compare addresses.
    EXPECT_STREQ(factory->plugInName, "ZR Tarrow");
    EXPECT_STREQ(factory->manufacturerName, "Orrel Audio");
    EXPECT_STREQ(factory->version, "1.4.2");
    EXPECT_STREQ(factory->documentArchiveID, JucePlugin_ARADocumentArchiveID);
    EXPECT_EQ(factory->lowestSupportedApiGeneration, 3);
    EXPECT_EQ(factory->highestSupportedApiGeneration, 5);
    EXPECT_EQ(factory->compatibleDocumentArchiveIDsCount, 0u);
    EXPECT_EQ(factory->analyzeableContentTypesCount, 0u);
    EXPECT_EQ(factory->supportedPlaybackTransformationFlags, 0);
    EXPECT_FALSE(factory->supportsStoringAudioFileChunks);
    EXPECT_EQ(factory, aratest::recordingFactory()); // built once
}

TEST_F(LayerTest, CallbacksComeInTheHostsOrder)
{
    const auto audio = numberedAudio(2, 1000);
    document.beginEditing();
    const auto source = document.createSource({juce::String("Take 1"), {}, audio});
    const auto modification = document.createModification(source);
    const auto region = document.createRegion(modification, {0.0, 1.0, 0.0, 1.0, {}, {}});
    document.endEditing();
    document.enableSampleAccess(source, true); // outside a cycle: opens its own
    // Cloning and both content notifications also happen outside a cycle, and each shows up in the
    // log wrapped in its own begin and end.
    const auto clone = document.cloneModification(modification);
    document.notifyContentChanged(source, ARA::ContentUpdateScopes::notesAreAffected());
    document.notifyContentChanged(source, ARA::ContentUpdateScopes::samplesAreAffected());
    // One cycle around the whole teardown gives a single begin and end pair. Children go before
    // parents: the region, then both modifications, then the source, with its access turned off
    // first.
    document.beginEditing();
    document.destroyRegion(region);
    document.destroyModification(clone);
    document.destroyModification(modification);
    document.enableSampleAccess(source, false);
    document.destroySource(source);
    document.endEditing();

    // The host lays out its timeline and track in a cycle of their own when the document opens.
    const std::vector<std::string> expected{"begin editing",
                                            "end editing",
                                            "begin editing",
                                            "create source",
                                            "source added: Take 1",
                                            "create modification",
                                            "create region",
                                            "end editing",
                                            "begin editing",
                                            "will enable access",
                                            "enabled access",
                                            "end editing",
                                            "begin editing",
                                            "clone modification",
                                            "end editing",
                                            "begin editing",
                                            "content changed: not samples",
                                            "end editing",
                                            "begin editing",
                                            "content changed: samples",
                                            "end editing",
                                            "begin editing",
                                            "destroy region",
                                            "destroy modification",
                                            "destroy modification",
                                            "will disable access",
                                            "disabled access",
                                            "destroy source",
                                            "end editing"};
    // Compares the whole log, so an extra, missing or swapped callback fails the test, not just a
    // wrong one.
    EXPECT_EQ(events, expected);
    EXPECT_EQ(misuses(), 0);
}

TEST_F(LayerTest, ModelCarriesTheHostsProperties)
{
    // The literal is split because a hex escape takes every hex digit that follows: unsplit, the
    // final e would be read as part of \x9f.
    const auto source = document.createSource({juce::String::fromUTF8("Gr\xc3\xbc\xc3\x9f"
                                                                      "e"),
                                               "take-7", numberedAudio(2, 96000, 44100.0)});
    // A source without a name must reach the plug-in as a null name, not as an empty string; this
    // one exists for that check.
    const auto unnamed = document.createSource({std::nullopt, {}, numberedAudio(1, 10)});
    const auto modification = document.createModification(source, {std::nullopt, "mod-a"});
    const auto region = document.createRegion(modification, {2.0, 1.5, 0.25, 1.5, "Verse", {}});

    const auto* plugInSource = vornara::objectOf<juce::ARAAudioSource>(document.plugInRef(source));
    EXPECT_EQ(juce::convertARAString(plugInSource->getName()),
              juce::String::fromUTF8("Gr\xc3\xbc\xc3\x9f"
                                     "e"));
    EXPECT_EQ(plugInSource->getPersistentID(), "take-7");
    EXPECT_EQ(plugInSource->getSampleRate(), 44100.0);
    EXPECT_EQ(plugInSource->getChannelCount(), 2);
    EXPECT_EQ(plugInSource->getSampleCount(), 96000);
    EXPECT_FALSE(plugInSource->isSampleAccessEnabled());
    EXPECT_EQ(vornara::objectOf<juce::ARAAudioSource>(document.plugInRef(unnamed))->getName(),
              nullptr);

    const auto* plugInRegion =
        vornara::objectOf<juce::ARAPlaybackRegion>(document.plugInRef(region));
    EXPECT_EQ(plugInRegion->getAudioModification(),
              vornara::objectOf<juce::ARAAudioModification>(document.plugInRef(modification)));
    EXPECT_EQ(plugInRegion->getAudioModification()->getAudioSource(), plugInSource);
    EXPECT_EQ(plugInRegion->getAudioModification()->getPersistentID(), "mod-a");
    // The host passes no end time: start 2.0 plus duration 1.5 gives the 3.5 checked next. The
    // start within the modification, 0.25, is independent of the playback position.
    EXPECT_DOUBLE_EQ(plugInRegion->getStartInPlaybackTime(), 2.0);
    EXPECT_DOUBLE_EQ(plugInRegion->getEndInPlaybackTime(), 3.5);
    EXPECT_DOUBLE_EQ(plugInRegion->getStartInAudioModificationTime(), 0.25);
    EXPECT_DOUBLE_EQ(plugInRegion->getDurationInAudioModificationTime(), 1.5);
    EXPECT_STREQ(plugInRegion->getName(), "Verse");
    EXPECT_EQ(plugInRegion->getTailTime(), 0.0);
    // Going from the region back to its controller must end at the very object the fixture found
    // through the document, so the addresses are compared.
    EXPECT_EQ(juce::ARADocumentControllerSpecialisation::getSpecialisedDocumentController<
                  RecordingController>(plugInRegion->getDocumentController()),
              &controller);
    const auto& documentSources = controller.getDocument()->getAudioSources();
    // An assertion rather than an expectation, since the next line indexes into the list.
    ASSERT_EQ(documentSources.size(), 2u);
    EXPECT_EQ(documentSources[0], plugInSource);

    // The update changes the existing plug-in object, so the pointer fetched before it stays
    // usable. Leaving out the name clears "Verse" instead of keeping it.
    document.updateRegion(region, {4.0, 1.0, 0.0, 1.0, std::nullopt, {}});
    EXPECT_DOUBLE_EQ(plugInRegion->getStartInPlaybackTime(), 4.0);
    EXPECT_EQ(plugInRegion->getName(), nullptr);
}

// Three documents' worth of numbers: store all, restore into another document with a mapping
// that sends one ID elsewhere and skips another.
TEST_F(LayerTest, ArchiveRoundTripMapsAndSkipsIds)
{
    const auto source = document.createSource({{}, {}, numberedAudio(1, 100)});
    std::vector<arahost::Modification> stored;
    for (int i = 1; i <= 3; ++i)
    {
        // IDs m1, m2 and m3 carry 11, 22 and 33, so a number that lands on the wrong modification
        // shows which record it came from.
        stored.push_back(document.createModification(source, {{}, "m" + juce::String(i)}));
        vornara::objectOf<NumberedModification>(document.plugInRef(stored.back()))->number = i * 11;
    }
    juce::MemoryBlock archive;
    ASSERT_TRUE(document.store(archive));

    // A separate document with its own controller, so the numbers can get here only through the
    // archive.
    arahost::Document other(aratest::recordingFactory());
    const auto otherSource = other.createSource({{}, {}, numberedAudio(1, 100)});
    const auto a = other.createModification(otherSource, {{}, "m1"});
    const auto b = other.createModification(otherSource, {{}, "x"});
    const auto c = other.createModification(otherSource, {{}, "m2"});
    const auto number = [&](arahost::Modification m)
    { return vornara::objectOf<NumberedModification>(other.plugInRef(m))->number; };

    // Same IDs without a mapping.
    ASSERT_TRUE(other.restore(archive));
    // m1 and m2 match by ID. Nothing in the archive is called x, so b keeps 0, and the stored m3
    // finds no taker, yet the restore still succeeds.
    EXPECT_EQ(number(a), 11);
    EXPECT_EQ(number(b), 0);
    EXPECT_EQ(number(c), 22);

    // Mapped: m3 goes to b, m1 to c, m2 is skipped.
    for (auto m : {a, b, c})
        vornara::objectOf<NumberedModification>(other.plugInRef(m))->number = 0;
    // With a mapping, the modifications' own IDs no longer count: a is called m1 but stays 0,
    // while c is called m2 and receives m1's 11.
    arahost::RestoreOptions mapped;
    mapped.modificationMapping =
        std::vector<std::pair<juce::String, arahost::Modification>>{{"m3", b}, {"m1", c}};
    ASSERT_TRUE(other.restore(archive, mapped));
    EXPECT_EQ(number(a), 0);
    EXPECT_EQ(number(b), 33);
    EXPECT_EQ(number(c), 11);

    // A subset is stored in the host's order.
    arahost::StoreOptions subset;
    // Listed against creation order on purpose: m3 must come first in the archive. The leading
    // count of 2 also shows that storing replaced the block's earlier content instead of appending
    // to it.
    subset.onlyModifications = std::vector<arahost::Modification>{stored[2], stored[0]};
    ASSERT_TRUE(document.store(archive, subset));
    // The stream reads the block in place without copying it, so the archive must stay unchanged
    // while it is read.
    juce::MemoryInputStream in(archive, false);
    EXPECT_EQ(in.readInt(), 2);
    EXPECT_EQ(in.readString(), "m3");
}

TEST_F(LayerTest, ArchiveStreamsReportHostFailures)
{
    const auto source = document.createSource({{}, {}, numberedAudio(1, 100)});
    document.createModification(source, {{}, "m1"});
    juce::MemoryBlock archive;
    ASSERT_TRUE(document.store(archive));

    arahost::StoreOptions fullDisk;
    // The record count fills bytes 0 to 3, so a failure from byte 6 strikes within the first
    // record.
    fullDisk.failWritesFrom = 6;
    juce::MemoryBlock partial;
    EXPECT_FALSE(document.store(partial, fullDisk));
    EXPECT_EQ(partial.getSize(), 4u); // the count made it, the record did not

    arahost::RestoreOptions badRead;
    // Lets the four-byte count through and fails inside the first record, so the restore has
    // already begun when the error arrives.
    badRead.failReadsFrom = 5;
    EXPECT_FALSE(document.restore(archive, badRead));

    // Reading past the end is not a host failure: the stream yields zeros.
    juce::MemoryBlock truncated(archive.getData(), 3);
    // Three bytes cannot even hold the four-byte count, so no record is restored, and the call
    // still reports success.
    EXPECT_TRUE(document.restore(truncated));
}

TEST_F(LayerTest, ConcurrentReadsReturnTheProvidersSamplesExactly)
{
    constexpr int length = 200000;
    auto slow = std::make_shared<arahost::TestAudioProvider>(numberedAudio(2, length));
    slow->setDelayMs(1); // keeps reads in flight together
    const auto source = document.createSource({{}, {}, slow});
    document.enableSampleAccess(source, true);
    // One reader per thread, as the plug-in keeps them: a reader of the framework's is not
    // shared between threads.
    auto* plugInSource = vornara::objectOf<juce::ARAAudioSource>(document.plugInRef(source));
    juce::ARAAudioSourceReader analysisReader(plugInSource), readAheadReader(plugInSource),
        messageReader(plugInSource);

    // Threads add their faults here and the main thread checks the total after joining. A refused
    // read adds one, and so does each wrong sample.
    std::atomic<int> wrong{0};
    const auto readMany = [&](juce::ARAAudioSourceReader& reader, unsigned seed)
    {
        // A fixed seed per thread makes the positions repeatable, while different seeds have the
        // threads read different ranges at the same time.
        std::mt19937 random(seed);
        // Inside the source: the interface leaves reads outside it to no one.
        std::uniform_int_distribution<int> start(0, length - 3000);
        std::uniform_int_distribution<int> size(1, 3000);
        // Each thread has its own buffer. It is not cleared between reads, so samples left over
        // from the previous position would show up as wrong.
        juce::AudioBuffer<float> buffer(2, 3000);
        for (int n = 0; n < 60; ++n)
        {
            const auto from = start(random);
            const auto count = size(random);
            if (!reader.read(buffer.getArrayOfWritePointers(), 2, from, count))
                ++wrong;
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < count; ++i)
                {
                    const auto position = from + i;
                    const auto expected = position >= 0 && position < length
                                              ? static_cast<float>(c * 1000000 + position + 1)
                                              : 0.0f;
                    wrong += buffer.getSample(c, i) != expected ? 1 : 0;
                }
        }
    };
    // std::thread copies its arguments, so std::ref is needed to hand over the readers themselves.
    std::thread analysis(readMany, std::ref(analysisReader), 1u),
        readAhead(readMany, std::ref(readAheadReader), 2u),
        message(readMany, std::ref(messageReader), 3u);
    // All three must finish before the count is checked and before the readers and the lambda they
    // use go out of scope.
    analysis.join();
    readAhead.join();
    message.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(misuses(), 0);
}

TEST_F(LayerTest, ReadsFailWhileAccessIsOffAndAfterTheSourceIsGone)
{
    const auto source = document.createSource({{}, {}, numberedAudio(1, 1000)});
    juce::ARAAudioSourceReader reader(
        vornara::objectOf<juce::ARAAudioSource>(document.plugInRef(source)));
    std::array<float, 10> samples{};
    float* channels[] = {samples.data()};
    // A value that is neither silence nor the expected audio, so the zero found after the refused
    // read shows that the reader cleared the buffer.
    samples.fill(7.0f);

    EXPECT_FALSE(reader.read(channels, 1, 0, 10));
    EXPECT_EQ(samples[3], 0.0f);
    document.enableSampleAccess(source, true);
    EXPECT_TRUE(reader.read(channels, 1, 0, 10));
    // Index 3 of channel 0 holds 3 + 1.
    EXPECT_EQ(samples[3], 4.0f);
    document.enableSampleAccess(source, false);
    EXPECT_FALSE(reader.read(channels, 1, 0, 10));
    // Switching access off and on does not use up the reader: the same one works again.
    document.enableSampleAccess(source, true);
    EXPECT_TRUE(reader.read(channels, 1, 0, 10));

    document.destroySource(source);
    // The reader outlives its source. It notices this and refuses by itself, so the host is never
    // asked and the misuse count stays at zero.
    EXPECT_FALSE(reader.isValid());
    EXPECT_FALSE(reader.read(channels, 1, 0, 10));
    EXPECT_EQ(misuses(), 0);
}

TEST_F(LayerTest, ChangedSamplesInvalidateReadersAndProvidersCanFail)
{
    auto memory = numberedAudio(1, 1000);
    auto failing = std::make_shared<arahost::TestAudioProvider>(memory);
    const auto source = document.createSource({{}, {}, failing});
    document.enableSampleAccess(source, true);
    std::array<float, 100> samples{};
    float* channels[] = {samples.data()};

    juce::ARAAudioSourceReader reader(
        vornara::objectOf<juce::ARAAudioSource>(document.plugInRef(source)));
    // Samples from 500 on fail. The read of 400 to 499 stops just short of that; the one of 450 to
    // 549 crosses it and fails as a whole. A value of -1 turns the failures off again.
    failing->failFrom(500);
    EXPECT_TRUE(reader.read(channels, 1, 400, 100));
    EXPECT_FALSE(reader.read(channels, 1, 450, 100));
    failing->failFrom(-1);

    juce::AudioBuffer<float> silence(1, 1000);
    silence.clear();
    // The wrapping provider reads from this same object, so the source's audio changes without the
    // source being recreated.
    memory->replaceContent(std::move(silence));
    // Only a change to the samples themselves may invalidate a reader; a change to the notes
    // leaves it valid.
    document.notifyContentChanged(source, ARA::ContentUpdateScopes::notesAreAffected());
    EXPECT_TRUE(reader.isValid());
    document.notifyContentChanged(source, ARA::ContentUpdateScopes::samplesAreAffected());
    EXPECT_FALSE(reader.isValid());

    // An invalidated reader stays invalid, so new content needs a new reader.
    juce::ARAAudioSourceReader fresh(
        vornara::objectOf<juce::ARAAudioSource>(document.plugInRef(source)));
    // Filled with ones because the new content is silence: a zero at index 50 must have been
    // written by the read.
    samples.fill(1.0f);
    EXPECT_TRUE(fresh.read(channels, 1, 0, 100));
    EXPECT_EQ(samples[50], 0.0f);
}

// Each misuse is refused with a report and leaves the document working.
TEST_F(LayerTest, MisuseIsReportedAndRefused)
{
    const auto source = document.createSource({{}, {}, numberedAudio(1, 1000)});
    const auto modification = document.createModification(source);
    const auto region = document.createRegion(modification, {0.0, 1.0, 0.0, 1.0, {}, {}});
    document.destroyRegion(region);

    // Gives the second case an object that is valid in its own right but belongs to a different
    // document.
    arahost::Document other(aratest::recordingFactory());
    const auto otherSource = other.createSource({{}, {}, numberedAudio(1, 1000)});

    struct Case
    {
        const char* name;
        std::function<void()> misuse;
        const char* report;
    };
    // The lambdas hold references to the locals above and run only in the loop below. In the
    // second case the inner createModification is legitimate, so just the createRegion call around
    // it is reported.
    const std::vector<Case> cases{
        {"destroyed region", [&] { document.updateRegion(region, {}); },
         "playback region used after it was destroyed"},
        {"region on another document's modification",
         [&] { document.createRegion(other.createModification(otherSource), {}); },
         "object of another document"},
        {"end without begin", [&] { document.endEditing(); }, "edit cycle ended without beginning"},
    };
    for (const auto& c : cases)
    {
        // Counted anew for each case, so exactly one report per misuse is required and none can
        // hide behind another.
        const auto before = arahost::misuseCount();
        c.misuse();
        EXPECT_EQ(arahost::misuseCount(), before + 1) << c.name;
        EXPECT_STREQ(arahost::lastMisuse(), c.report) << c.name;
    }

    // A reader the plug-in keeps past the source's destruction gets no samples.
    document.enableSampleAccess(source, true);
    auto* plugInSource = vornara::objectOf<juce::ARAAudioSource>(document.plugInRef(source));
    // Used instead of the framework's reader, which would refuse by itself once the source is
    // gone. This one passes the read on to the host, whose own refusal is what is tested.
    ARA::PlugIn::HostAudioReader raw(plugInSource);
    document.destroyModification(modification);
    document.destroySource(source);
    float sample = 0.0f;
    void* buffers[] = {&sample};
    const auto before = arahost::misuseCount();
    EXPECT_FALSE(raw.readAudioSamples(0, 1, buffers));
    EXPECT_EQ(arahost::misuseCount(), before + 1);
    EXPECT_STREQ(arahost::lastMisuse(), "samples read from a destroyed audio source");
}

} // namespace
