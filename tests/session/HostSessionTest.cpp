// A host session drawn at random from a seed: thousands of edits of the host's document while an
// audio thread plays the track and the analysis thread reads the clips. After every step the
// published segments, the archive and the audio thread's heap traffic are checked; at quiet
// points the played track must be exactly every analysed clip, gated.
//   VORN_SESSION_SEED=<n>        replays one seed (printed by every run)
//   VORN_SESSION_OPERATIONS=<n>  operations per seed
#include "engine/FindSegments.h"
#include "engine/Gate.h"
#include "platform/ara/host/Misuse.h"
#include "processor/InProcessEntry.h"
#include "tests/support/AudioThread.h"
#include "tests/support/DocumentFixture.h"
#include "tests/support/SameControls.h"

#include <random>

namespace
{

using vorntest::HeapTraffic;

// Plays weighted random operations against an ARA document while an audio thread renders the bound
// processor beside them. run binds a first instance, then alternates operate with afterEveryStep,
// and now and then calls checkAtQuietPoint, which rebuilds the expected track by hand and compares
// it with the rendered one. The vectors sources, modifications and regions mirror the document, so
// an operation that creates or destroys something has to update both sides. tick runs the
// controller's timer and waits for audio blocks, so it needs a running audioThread, which exists
// only after bind.
constexpr double rate = 48000.0;
constexpr int trackLength = 120000; // 2.5 s, looped by the audio thread
constexpr int operationsByDefault = 1500;
constexpr int quietPointEvery = 50;

// The test's own record of a source. The quiet point compares content with the plug-in's copy
// sample by sample, and passes over a source whose access is off, since nothing obliges the
// plug-in to have read it.
struct SourceEntry
{
    arahost::Source handle;
    std::shared_ptr<arahost::MemoryAudioProvider> audio;
    juce::AudioBuffer<float> content; // what the host holds now
    bool access = true;
};

// Keeps the source beside the modification, so that destroySource can find its dependants and the
// checks can reach the envelope and length behind a clip.
struct ModificationEntry
{
    arahost::Modification handle;
    arahost::Source source;
};

// Keeps the owning modification, by which destroyModificationAndRegions finds the regions to take
// down first.
struct RegionEntry
{
    arahost::Region handle;
    arahost::Modification modification;
};

class HostSession : public vorntest::DocumentFixture
{
protected:
    void TearDown() override
    {
        // The audio thread goes first because it is still calling into the processor. The instance
        // is released while its processor exists, and the document is left to the base class at
        // the end. Both pointers may still be null if run stopped before bind.
        audioThread.reset();
        if (instance != nullptr)
            instance->release();
        processor.reset();
        exportFolder.deleteRecursively();
        DocumentFixture::TearDown();
    }

    // Every random choice comes from the one generator and none depends on thread timing, so a
    // seed repeats the same operations with the same standard library. How the threads interleave
    // is not repeated.
    void run(unsigned seed, int operations)
    {
        std::cout << "host session: seed " << seed << ", " << operations << " operations\n";
        random.seed(seed);
        // The misuse count is not tied to this fixture, so its value at the start is kept and
        // later steps are compared with that instead of with zero.
        misusesBefore = arahost::misuseCount();
        exportFolder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                           .getNonexistentChildFile("vorn-session-export", {});
        ASSERT_TRUE(exportFolder.createDirectory());
        bind();
        for (int step = 0; step < operations; ++step)
        {
            SCOPED_TRACE(::testing::Message()
                         << "seed " << seed << ", step " << step << ", " << lastOperation);
            operate();
            afterEveryStep();
            // An ASSERT returns only from the function it stands in. Without this question the
            // loop would carry on with a mirror and a document that may no longer agree.
            if (HasFatalFailure())
                return;
            // With the default 1500 operations this is true at steps 49, 99 and so on up to 1499,
            // 30 times. The second half covers other counts: 120 operations are checked after
            // steps 49, 99 and 119.
            if (step % quietPointEvery == quietPointEvery - 1 || step == operations - 1)
                checkAtQuietPoint();
            if (HasFatalFailure())
                return;
        }
        closeEditCycle();
        std::cout << "host session: " << exports << " exports, " << quietChecks
                  << " quiet checks\n";
    }

    // One operation, drawn by weight.
    void operate()
    {
        struct Choice
        {
            const char* name;
            int weight;
            void (HostSession::*operation)();
        };
        // The weights add up to 64, so a region is created in about one step of eight and a new
        // instance bound in one of 64. Creating outweighs destroying, 6 to 2 for sources and 8 to
        // 3 for regions, which lets the document fill up. An operation that finds nothing to work
        // on returns at once, and the step still runs its checks.
        static const Choice choices[] = {
            {"create source", 6, &HostSession::createSource},
            {"destroy source", 2, &HostSession::destroySource},
            {"create modification", 4, &HostSession::createModification},
            {"clone modification", 3, &HostSession::cloneModification},
            {"destroy modification", 2, &HostSession::destroyModification},
            {"create region", 8, &HostSession::createRegion},
            {"destroy region", 3, &HostSession::destroyRegion},
            {"toggle sample access", 3, &HostSession::toggleAccess},
            {"change content", 3, &HostSession::changeContent},
            {"open or close edit cycle", 4, &HostSession::toggleEditCycle},
            {"change a clip's controls", 8, &HostSession::changeModificationControls},
            {"change the displayed clip's controls", 5, &HostSession::changeDisplayedControls},
            {"toggle bypass", 1, &HostSession::toggleBypass},
            {"store and restore", 3, &HostSession::storeChangeRestore},
            {"bind an instance", 1, &HostSession::bind},
            {"export", 2, &HostSession::exportDisplayed},
            {"let time pass", 6, &HostSession::letTimePass},
        };
        int total = 0;
        for (const auto& c : choices)
            total += c.weight;
        // Walks the table, taking off weights until the number turns negative. A pick of 0 to 5
        // falls in the first entry; 7 becomes 1 after the first and -1 after the second, so it
        // destroys a source.
        int pick = std::uniform_int_distribution<int>(0, total - 1)(random);
        for (const auto& c : choices)
            if ((pick -= c.weight) < 0)
            {
                lastOperation = c.name;
                (this->*c.operation)();
                return;
            }
    }

    // --- operations ---------------------------------------------------------------------------

    void createSource()
    {
        // Mono sources are drawn too, because the track is stereo and the single channel has to
        // reach both sides. Lengths run from 0.05 s to 1 s at 48 kHz.
        const int channels = chance(0.3) ? 1 : 2;
        const int length = std::uniform_int_distribution<int>(2400, 48000)(random);
        // Now and then a recording at another rate: analysed, never played.
        const double sourceRate = chance(0.05) ? 44100.0 : rate;
        SourceEntry entry;
        entry.content = makeContent(channels, length);
        entry.audio = std::make_shared<arahost::MemoryAudioProvider>(entry.content, sourceRate);
        entry.handle = addSource(entry.audio);
        sources.push_back(std::move(entry));
    }

    void destroySource()
    {
        if (sources.empty())
            return;
        const auto index = pickIndex(sources.size());
        const auto handle = sources[index].handle;
        // modificationsOf returns a list of its own, so the calls in this loop may erase from
        // modifications without disturbing the iteration. The source is destroyed only once
        // nothing refers to it.
        for (auto& m : modificationsOf(handle))
            destroyModificationAndRegions(m);
        document->destroySource(handle);
        sources.erase(sources.begin() + static_cast<long>(index));
    }

    void createModification()
    {
        if (sources.empty())
            return;
        const auto source = sources[pickIndex(sources.size())].handle;
        modifications.push_back({document->createModification(source), source});
    }

    void cloneModification()
    {
        if (modifications.empty())
            return;
        // A copy, not a reference: the push_back below may move the vector's storage, and original
        // is still read after it.
        const auto original = modifications[pickIndex(modifications.size())];
        const auto clone = document->cloneModification(original.handle);
        modifications.push_back({clone, original.source});
        EXPECT_TRUE(vorntest::sameControls(plugIn(clone)->getControls(),
                                           plugIn(original.handle)->getControls()));
    }

    void destroyModification()
    {
        if (modifications.empty())
            return;
        destroyModificationAndRegions(modifications[pickIndex(modifications.size())].handle);
    }

    void createRegion()
    {
        if (modifications.empty())
            return;
        const auto modification = modifications[pickIndex(modifications.size())].handle;
        // Both durations are equal, so a clip is never stretched. A start just under 2.0 s with a
        // duration near 1.0 s ends close to 3 s, past the 2.5 s track, and a start of 0.9 s in a
        // recording of 0.05 s lies wholly outside it; addGatedClip has to cope with both.
        arahost::RegionOptions where;
        where.startInPlaybackTime = uniform(0.0, 2.0);
        where.durationInPlaybackTime = uniform(0.01, 1.0);
        where.startInModificationTime = uniform(-0.05, 0.9); // may reach beyond the recording
        where.durationInModificationTime = where.durationInPlaybackTime;
        where.name = juce::String("Clip");
        const auto region = document->createRegion(modification, where);
        regions.push_back({region, modification});
        // About one region in five stays in the document without being given to the renderer. The
        // expected track is therefore built from the renderer's list and not from regions.
        if (chance(0.8))
            assignToRenderer(region);
    }

    void destroyRegion()
    {
        if (regions.empty())
            return;
        const auto index = pickIndex(regions.size());
        document->destroyRegion(regions[index].handle);
        regions.erase(regions.begin() + static_cast<long>(index));
    }

    void toggleAccess()
    {
        if (sources.empty())
            return;
        auto& source = sources[pickIndex(sources.size())];
        source.access = !source.access;
        document->enableSampleAccess(source.handle, source.access);
    }

    void changeContent()
    {
        if (sources.empty())
            return;
        auto& source = sources[pickIndex(sources.size())];
        // Channel count and length stay as they were; only the samples differ. The provider gets
        // the new audio before the document is told, so that a reading begun on the notice finds
        // the new samples.
        source.content =
            makeContent(source.content.getNumChannels(), source.content.getNumSamples());
        source.audio->replaceContent(source.content);
        document->notifyContentChanged(source.handle,
                                       ARA::ContentUpdateScopes::samplesAreAffected());
    }

    // An open cycle stays open over the next few operations; the audio thread plays on, silent.
    void toggleEditCycle()
    {
        if (document->isEditing())
        {
            closeEditCycle();
            return;
        }
        document->beginEditing();
        // Checked on opening only: three more blocks must arrive while the cycle is still open,
        // which they would not if rendering waited for the edit to end.
        ASSERT_TRUE(audioThread->waitForBlocks(3)) << "the audio thread waited for an edit cycle";
    }

    void changeModificationControls()
    {
        if (modifications.empty())
            return;
        plugIn(modifications[pickIndex(modifications.size())].handle)
            ->setControls(randomControls());
    }

    void changeDisplayedControls()
    {
        // A selection needs an editor view, which bind grants to about half the instances. The new
        // controls then go in through the processor, where changeModificationControls sets them on
        // the modification itself.
        if (instance->hasEditorView() && !regions.empty() && chance(0.5))
            instance->setSelection({regions[pickIndex(regions.size())].handle});
        processor->setControls(randomControls());
    }

    void toggleBypass() { processor->setBypassed(!processor->isBypassed()); }

    // What was stored comes back over whatever changed since.
    void storeChangeRestore()
    {
        juce::MemoryBlock archive;
        ASSERT_TRUE(document->store(archive));
        // Holds one entry for each modification, in the same order. Nothing is created or
        // destroyed before the restore, so index i still means the same clip afterwards. Only
        // about half are changed in between, so the comparison also covers clips that the restore
        // should leave as they are.
        std::vector<vorn::Controls> stored;
        for (const auto& m : modifications)
        {
            stored.push_back(plugIn(m.handle)->getControls());
            if (chance(0.5))
                plugIn(m.handle)->setControls(randomControls());
        }
        ASSERT_TRUE(document->restore(archive));
        for (size_t i = 0; i < modifications.size(); ++i)
            EXPECT_TRUE(
                vorntest::sameControls(plugIn(modifications[i].handle)->getControls(), stored[i]))
                << "clip " << i << " lost its controls";
    }

    // A fresh plug-in instance replaces the one playing, with some of the clips.
    void bind()
    {
        // Nothing may be playing or editing when the old processor goes: the cycle is closed, the
        // audio thread stopped and the instance released before the processor is destroyed. On the
        // first call there is nothing to stop or release.
        closeEditCycle();
        audioThread.reset();
        if (instance != nullptr)
            instance->release();
        processor.reset();
        processor = std::make_unique<VornProcessor>();
        arahost::Roles roles;
        roles.editorView = chance(0.5);
        instance = document->bind(vornentry::binding(*processor), roles);
        ASSERT_NE(instance, nullptr);
        // No edit cycle is needed here, unlike in assignToRenderer, because the audio thread is
        // stopped until startAudio at the end. About one clip in five is left out.
        for (const auto& r : regions)
            if (chance(0.8))
                instance->addToPlaybackRenderer(r.handle);
        // 32 and 480 divide the 120000 samples of the track evenly, whereas 128 leaves 64 over
        // after 937 blocks, so the end of the track does not always meet the end of a block.
        static constexpr int blockSizes[] = {32, 128, 480};
        blockSize = blockSizes[pickIndex(std::size(blockSizes))];
        processor->setPlayHead(&playHead);
        processor->setNonRealtime(false);
        processor->setRateAndBufferSizeDetails(rate, blockSize);
        processor->prepareToPlay(rate, blockSize);
        startAudio();
    }

    void exportDisplayed()
    {
        const auto result = processor->exportCurrentTo(exportFolder);
        if (result.error.isNotEmpty())
            return; // nothing displayed, or not read yet: a message for the user
        // Counts only exports that produced a file, so the summary printed by run shows how many
        // were really inspected.
        ++exports;
        ASSERT_EQ(result.files.size(), 1);
        const juce::File written(result.files[0]);
        EXPECT_EQ(written.getParentDirectory(), exportFolder);
        juce::WavAudioFormat wav;
        // The reader takes over the stream, hence the release. The true makes createReaderFor
        // delete the stream if it cannot be opened as a WAV file.
        const std::unique_ptr<juce::AudioFormatReader> reader(
            wav.createReaderFor(written.createInputStream().release(), true));
        ASSERT_NE(reader, nullptr);
        // Compared without tolerance: the reported seconds must be the very quotient of the file's
        // length and rate.
        EXPECT_EQ(static_cast<double>(reader->lengthInSamples) / reader->sampleRate,
                  result.seconds);
        EXPECT_EQ(exportFolder.getNumberOfChildFiles(juce::File::findFilesAndDirectories, "*"), 1)
            << "the export left something beside its file";
        // The folder has to be empty again, because the next export expects exactly one child in
        // it.
        written.deleteFile();
    }

    void letTimePass()
    {
        // The clock jumps once by up to 3 s, then the timer runs one to five times at that same
        // reading.
        now += static_cast<juce::uint32>(std::uniform_int_distribution<int>(0, 3000)(random));
        for (int i = std::uniform_int_distribution<int>(1, 5)(random); i > 0; --i)
            tick();
    }

    // --- checks -------------------------------------------------------------------------------

    void afterEveryStep()
    {
        // The controller's clock moves on a little and its timer runs, as it would meanwhile.
        now += 100;
        tick();
        // Asked after tick, so that a rule broken by the timer counts against this step as well as
        // one broken by the operation.
        ASSERT_EQ(arahost::misuseCount(), misusesBefore)
            << "ARA rule broken: " << arahost::lastMisuse();

        for (const auto& m : modifications)
            expectSortedInside(m);

        // Restoring a document's own archive must change nothing, so both archives have to match
        // byte for byte. It also puts a restore under every step, with the audio thread playing
        // and whether or not an edit cycle is open.
        juce::MemoryBlock first, second;
        ASSERT_TRUE(document->store(first));
        ASSERT_TRUE(document->restore(first));
        ASSERT_TRUE(document->store(second));
        ASSERT_EQ(first, second) << "store, restore, store changed the archive";

        // These counters are handed to each audio thread in turn and not reset in this class, so
        // zero here means zero since the test began.
        ASSERT_EQ(traffic.allocations.load(), 0) << "the audio thread allocated";
        ASSERT_EQ(traffic.releases.load(), 0) << "the audio thread freed";
        ASSERT_EQ(audioThread->unsoundSamples.load(), 0) << "NaN, infinity or subnormal out";
    }

    void expectSortedInside(const ModificationEntry& m)
    {
        // A null list means the clip has no segments yet, and there is nothing to check.
        const auto segments = plugIn(m.handle)->copySegments();
        if (segments == nullptr)
            return;
        const auto length = plugIn(m.source)->getSampleCount();
        // Starting from 0 also rules out a negative start. Segments may touch but not overlap or
        // be empty: 0 to 100 followed by 100 to 250 passes, followed by 90 to 250 it fails.
        juce::int64 previousEnd = 0;
        for (const auto& s : *segments)
        {
            ASSERT_TRUE(s.start >= previousEnd && s.start < s.end && s.end <= length)
                << "segment " << s.start << " to " << s.end << " after " << previousEnd
                << " in a source of " << length << " samples";
            previousEnd = s.end;
        }
    }

    // Every readable clip read, nothing left waiting: the analysis holds the host's audio as it
    // is now, the segments follow the controls, and the track plays every analysed clip gated.
    void checkAtQuietPoint()
    {
        ++quietChecks;
        // The track is silent while a cycle is open, so it could not be compared with the clips.
        closeEditCycle();
        // Each round moves the clock on by a whole quiet period, lets the timer start what is due,
        // waits for the running readings and ticks again so that their results are taken up. A
        // source may need more than one round; 20 is the limit before the test gives up.
        for (int round = 0; round < 20 && !everythingRead(); ++round)
        {
            now += vornara::VornDocumentController::quietPeriodMs;
            for (int i = 0; i < 5; ++i)
                tick();
            ASSERT_TRUE(waitFor([&] { return !anyReading(); }));
            tick();
        }
        ASSERT_TRUE(everythingRead()) << "a clip was never read";

        for (const auto& s : sources)
        {
            // Without access the plug-in may hold an older copy or none, so only readable sources
            // are compared.
            if (!s.access)
                continue;
            const auto cache = plugIn(s.handle)->copyCache();
            ASSERT_NE(cache, nullptr);
            for (int c = 0; c < s.content.getNumChannels(); ++c)
                ASSERT_TRUE(std::equal(cache->channels[static_cast<size_t>(c)].begin(),
                                       cache->channels[static_cast<size_t>(c)].end(),
                                       s.content.getReadPointer(c)))
                    << "the clip in memory is not the host's audio";
        }
        for (const auto& m : modifications)
        {
            // Without an envelope there is nothing to derive segments from. Otherwise the list is
            // worked out afresh from the envelope and the present controls, which shows up a list
            // left over from earlier settings.
            const auto envelope = plugIn(m.source)->copyEnvelope();
            if (envelope == nullptr)
                continue;
            const auto segments = plugIn(m.handle)->copySegments();
            ASSERT_NE(segments, nullptr);
            EXPECT_EQ(*segments, vorn::findSegments(
                                     *envelope, vorn::toSettings(plugIn(m.handle)->getControls())))
                << "the segments do not follow the clip's controls";
        }

        // Stopped, the missing readers can be made without racing the audio thread.
        audioThread.reset();
        processor->getPlaybackRenderer<VornPlaybackRenderer>()->createMissingReaders();
        expectTrackIsGatedClips(
            vorntest::renderTrack(*processor, playHead, blockSize, trackLength, traffic));
        // renderTrack reports into the same counters, so the offline pass is held to the same rule
        // as the live thread.
        ASSERT_EQ(traffic.allocations.load(), 0) << "the audio thread allocated";
        ASSERT_EQ(traffic.releases.load(), 0) << "the audio thread freed";
        // The next tick waits for blocks, so the audio thread has to be running again before the
        // steps go on.
        startAudio();
    }

    void expectTrackIsGatedClips(const juce::AudioBuffer<float>& track)
    {
        // The gate below must flush tiny products to zero exactly as the audio callback does.
        const juce::ScopedNoDenormals noDenormals;
        juce::AudioBuffer<float> expected(2, trackLength);
        expected.clear();
        // Marks track samples that cannot be predicted. One unread clip is enough to mark a
        // sample, even where known clips overlap it, because the sum is then unknown.
        std::vector<bool> unknown(trackLength, false);
        auto* renderer = processor->getPlaybackRenderer<VornPlaybackRenderer>();
        // Clips are added in the renderer's own order: float sums depend on the order, and the
        // comparison below is exact.
        for (auto* region : renderer->getPlaybackRegions())
            addGatedClip(*region, expected, unknown);

        int compared = 0;
        for (int t = 0; t < trackLength; ++t)
        {
            if (unknown[static_cast<size_t>(t)])
                continue;
            // Counted so that the printed total tells how much was compared and how much was
            // skipped.
            ++compared;
            for (int c = 0; c < 2; ++c)
                ASSERT_EQ(track.getSample(c, t), expected.getSample(c, t))
                    << "channel " << c << ", track sample " << t;
        }
        comparedSamples += compared;
    }

    // Adds one clip as the renderer plays it. A clip that is not in memory is read through the
    // host in its own time: its stretch of the track is not compared.
    void addGatedClip(juce::ARAPlaybackRegion& region, juce::AudioBuffer<float>& expected,
                      std::vector<bool>& unknown)
    {
        // Rounds to the nearest sample with halves going up: 480.5 gives 481 and -0.5 gives 0,
        // where llround would give -1.
        const auto toSamples = [](double seconds, double r)
        { return static_cast<juce::int64>(std::floor(seconds * r + 0.5)); };
        auto& modification = *region.getAudioModification<VornAudioModification>();
        auto& source = *modification.getAudioSource<VornAudioSource>();

        const double start = region.getStartInPlaybackTime();
        const auto playStart = toSamples(start, rate);
        // The end is rounded from the end time, not from the duration. A clip starting at sample
        // 10.4 and lasting 10.4 runs from 10 to 21, which is 11 samples, though its duration alone
        // rounds to 10. The inner and outer max keep a negative duration from putting the end
        // before the start.
        auto playEnd =
            std::max(toSamples(std::max(start + region.getDurationInPlaybackTime(), start), rate),
                     playStart);
        const double from = region.getStartInAudioModificationTime();
        const auto sourceStart = toSamples(from, source.getSampleRate());
        const auto sourceEnd = std::max(
            toSamples(from + region.getDurationInAudioModificationTime(), source.getSampleRate()),
            sourceStart);
        // Equal durations can round to lengths one sample apart, and the shorter one counts. The
        // clip above, reading its source from 0 to 10.4, has only 10 source samples, so it ends at
        // 20 instead of 21.
        playEnd = std::min(playEnd, playStart + (sourceEnd - sourceStart));
        // Returns without marking the stretch unknown, so it is still compared and the clip must
        // have added nothing to it.
        if (std::abs(source.getSampleRate() - rate) > 0.5)
            return; // never played

        const auto cache = source.copyCache();
        if (cache == nullptr)
        {
            for (auto t = std::max<juce::int64>(playStart, 0);
                 t < std::min<juce::int64>(playEnd, trackLength); ++t)
                unknown[static_cast<size_t>(t)] = true;
            return;
        }
        // The gate works in place, so it gets copies and the plug-in's cached audio stays
        // untouched.
        std::vector<std::vector<float>> channels;
        for (const auto& channel : cache->channels)
            channels.emplace_back(channel.begin(), channel.end());
        const auto segments = modification.copySegments();
        // With trim off, bypass on or no segments yet, the clip is expected ungated. The gate runs
        // over the whole source at once from position 0, so the played track must not depend on
        // block size or on where a region begins. A fade of 5 ms comes to 240 samples.
        if (modification.trimOn && !processor->isBypassed() && segments != nullptr)
            for (auto& channel : channels)
                vorn::applyGate(channel.data(), static_cast<int>(channel.size()), 0, *segments,
                                std::llround(modification.fadeMs * 0.001 * rate));
        for (auto t = std::max<juce::int64>(playStart, 0);
             t < std::min<juce::int64>(playEnd, trackLength); ++t)
        {
            // Maps a track sample to its source sample: with sourceStart 2400 and playStart 4800,
            // track sample 4900 reads 2500. Positions before or after the recording add nothing,
            // so a clip starting 0.05 s early opens with 2400 silent samples.
            const auto p = sourceStart - playStart + t;
            if (p < 0 || p >= cache->numSamples)
                continue;
            for (int c = 0; c < 2; ++c)
            {
                // The last channel stands in for a missing one, so a mono clip goes to both sides.
                const auto& channel = channels[static_cast<size_t>(
                    std::min(c, static_cast<int>(channels.size()) - 1))];
                expected.addSample(c, static_cast<int>(t), channel[static_cast<size_t>(p)]);
            }
        }
    }

    // --- helpers ------------------------------------------------------------------------------

    void startAudio()
    {
        // The new thread is built before the assignment lets go of the old one. Callers reset
        // audioThread first, or two threads would play the same processor for a moment.
        audioThread =
            std::make_unique<vorntest::AudioThread>(*processor, playHead, blockSize, traffic);
    }

    // The controller's timer, then two blocks: a replaced segment list or clip copy is only
    // released by the next replacement, and the real timer never comes sooner than that.
    void tick()
    {
        controller()->timerCallback();
        ASSERT_TRUE(audioThread->waitForBlocks(2)) << "the audio thread stopped";
    }

    void closeEditCycle()
    {
        if (document->isEditing())
            document->endEditing();
    }

    // Assignments change inside an edit cycle, so that no block runs meanwhile.
    void assignToRenderer(arahost::Region region)
    {
        // Remembers who opened the cycle: one left open by toggleEditCycle must still be open
        // afterwards.
        const bool opened = !document->isEditing();
        if (opened)
            document->beginEditing();
        instance->addToPlaybackRenderer(region);
        if (opened)
            document->endEditing();
    }

    bool everythingRead()
    {
        // Both flags have to be clear, one for a reading still wanted and one for a reading under
        // way. Sources without access are left out, or the wait could go on for ever.
        for (const auto& s : sources)
            if (s.access && (plugIn(s.handle)->needsReading || *plugIn(s.handle)->reading))
                return false;
        return true;
    }

    bool anyReading()
    {
        // Looks at sources without access too, since a reading may still be running there.
        for (const auto& s : sources)
            if (*plugIn(s.handle)->reading)
                return true;
        return false;
    }

    std::vector<arahost::Modification> modificationsOf(arahost::Source source) const
    {
        std::vector<arahost::Modification> found;
        for (const auto& m : modifications)
            if (m.source.id == source.id)
                found.push_back(m.handle);
        return found;
    }

    // The host takes a modification's regions down first, as ARA asks.
    void destroyModificationAndRegions(arahost::Modification modification)
    {
        // Advances by hand because erase already returns the next entry; a plain ++r after it
        // would skip one.
        for (auto r = regions.begin(); r != regions.end();)
            if (r->modification.id == modification.id)
            {
                document->destroyRegion(r->handle);
                r = regions.erase(r);
            }
            else
                ++r;
        document->destroyModification(modification);
        // The parameter is a copy of the handle. A reference into the vector would change under
        // remove_if while it is being compared.
        modifications.erase(std::remove_if(modifications.begin(), modifications.end(),
                                           [&](const ModificationEntry& m)
                                           { return m.handle.id == modification.id; }),
                            modifications.end());
    }

    // Bursts of sound between stretches of quiet hum, with tiny values for the fades to shrink.
    juce::AudioBuffer<float> makeContent(int channels, int length)
    {
        juce::AudioBuffer<float> content(channels, length);
        std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
        bool loud = chance(0.5);
        int left = 0;
        for (int i = 0; i < length; ++i)
        {
            // left starts at 0, so the first sample already begins a stretch. Each lasts 480 to
            // 14400 samples, 10 to 300 ms at 48 kHz, so some pauses are shorter than the gaps
            // drawn in randomControls and others longer.
            if (--left <= 0)
            {
                loud = !loud;
                left = std::uniform_int_distribution<int>(480, 14400)(random);
            }
            // Loud stretches peak near -6 dB and quiet ones near -60 dB, and thresholds from -70
            // to -10 dB fall on both sides of the hum. Every 97th sample is 1e-37, just above the
            // smallest normal float: a fade gain of 0.1 takes it to 1e-38, which is subnormal.
            for (int c = 0; c < channels; ++c)
                content.setSample(c, i,
                                  i % 97 == 0 ? 1e-37f : noise(random) * (loud ? 0.5f : 0.001f));
        }
        return content;
    }

    // Within the knobs' ranges: the archive limits anything else as it restores it.
    vorn::Controls randomControls()
    {
        vorn::Controls c;
        c.thresholdDb = static_cast<float>(uniform(-70.0, -10.0));
        c.preRollMs = static_cast<float>(uniform(0.0, 50.0));
        c.tailMs = static_cast<float>(uniform(0.0, 300.0));
        c.gapMs = static_cast<float>(uniform(20.0, 500.0));
        c.fadeMs = static_cast<float>(uniform(1.0, 20.0));
        c.allSilences = chance(0.5);
        c.trimOn = chance(0.85);
        c.slices = chance(0.5);
        return c;
    }

    bool chance(double p) { return std::bernoulli_distribution(p)(random); }
    double uniform(double low, double high)
    {
        return std::uniform_real_distribution<double>(low, high)(random);
    }
    // size must be at least 1, as size - 1 would wrap round for 0. Callers check for an empty list
    // first.
    size_t pickIndex(size_t size)
    {
        return std::uniform_int_distribution<size_t>(0, size - 1)(random);
    }

    std::mt19937 random;
    std::vector<SourceEntry> sources;
    std::vector<ModificationEntry> modifications;
    std::vector<RegionEntry> regions;
    // Declared before audioThread, as are playHead and traffic, so that members destroyed in
    // reverse order end the thread before what it uses.
    std::unique_ptr<VornProcessor> processor;
    arahost::Instance* instance = nullptr;
    int blockSize = 128;
    vorntest::LoopingPlayHead playHead{trackLength};
    HeapTraffic traffic;
    std::unique_ptr<vorntest::AudioThread> audioThread;
    juce::File exportFolder;
    const char* lastOperation = "";
    int misusesBefore = 0;
    int exports = 0;
    int quietChecks = 0;
    long long comparedSamples = 0;
};

// The fallback applies when the variable is unset or empty. Text without a number reads as 0, and
// that 0 is used.
int fromEnvironment(const char* name, int fallback)
{
    const auto value = juce::SystemStats::getEnvironmentVariable(name, {});
    return value.isNotEmpty() ? value.getIntValue() : fallback;
}

// Without the variables the seed is fixed, so an ordinary run draws the same operations each time.
// The last line is printed after a failure too, since an ASSERT leaves only run.
TEST_F(HostSession, LosesNothingWhileTheAudioThreadPlaysAndTheAnalysisReads)
{
    const auto operations = fromEnvironment("VORN_SESSION_OPERATIONS", operationsByDefault);
    const auto seed = static_cast<unsigned>(fromEnvironment("VORN_SESSION_SEED", 20240611));
    run(seed, operations);
    std::cout << "host session: " << comparedSamples << " track samples compared\n";
}

} // namespace
