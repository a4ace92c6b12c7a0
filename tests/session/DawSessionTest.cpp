// A DAW's session through the host face: eight tracks, each a plug-in instance with its own region
// sequence and audio thread, all bound to one document; recordings shared between tracks and
// played several times on one; the host's reads made on its own thread, as some DAWs make them.
// Between blocks the host edits as a DAW does, and every block of every track is compared with its
// clips gated. Blocks played while the host was editing are not compared.
#include "engine/ControlRanges.h"
#include "engine/Gate.h"
#include "engine/RoomTone.h"
#include "platform/ara/host/HostThread.h"
#include "platform/ara/host/HostThreadAudioProvider.h"
#include "platform/ara/host/Misuse.h"
#include "processor/InProcessEntry.h"
#include "tests/support/AudioThread.h"
#include "tests/support/DocumentFixture.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <random>

namespace
{

// A block lasts 512 / 48000 s, about 10.7 ms; the time figures below follow from that.
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr int numTracks = 8;
// This has to be a whole number of blocks: the loop then wraps exactly between two blocks, and the
// comparison can read a block's 512 samples from the expected audio without running past its end.
constexpr int trackLength = 188 * blockSize; // about 2 s, looped
constexpr int recordingLength = 57600;       // 1.2 s: kept in memory
constexpr int numRecordings = 4;
// How long a read may wait for the host's thread before the call it is in counts as a stall.
constexpr int stallPatienceMs = 2000;
// The audio threads do not wait for the host's thread to compare, so this is how far it may fall
// behind: 64 blocks, about 0.68 s of audio.
constexpr int ringSlots = 64;

// What the host can do to the session between blocks. A case lists some of these, and they are
// made in that order, over and over, until the blocks run out.
enum class Edit
{
    moveRegion,
    changeControls,
    replaceRegion,
    moveSelection,
    accessOff,
    accessOnAndUpdateWhileRead, // content updated while the analysis reads it, then analysed
    updateContent,              // not analysed: the clip plays its new samples ungated
    analyse,
};

// One way of playing the session. With lockStep the host's thread releases each block and waits
// for all tracks to finish it, so edits fall between blocks; without it each track keeps the pace
// of the audio and edits land while blocks play. The realtime flag is passed on to every processor
// before it is prepared.
struct Case
{
    const char* name;
    bool realtime;
    bool lockStep;
    int blocks;    // per track
    int editEvery; // blocks
    std::vector<Edit> edits;
};

// A recording as the host has it, beside what the plug-in knows of it. The two contents part when
// the host changes the samples and meet again at the next analysis; in between, the clips are
// expected to play the new samples ungated.
struct Recording
{
    arahost::Source source;
    std::shared_ptr<arahost::MemoryAudioProvider> memory;
    juce::AudioBuffer<float> content;  // the host's audio now
    juce::AudioBuffer<float> analysed; // what the plug-in's last analysis read
    bool analysedAsIs = false;         // the plug-in's analysis is of this content
    bool access = true;
};

// Each clip has a modification of its own, so a change of controls reaches that clip alone even
// where a recording is shared.
struct Clip
{
    int recording;
    int track;
    juce::int64 at, from, length; // samples: on the timeline, in the recording, long
    arahost::Modification modification;
    arahost::Region region;
};

// Tells the processor where its block lies. The track's audio thread sets the position just before
// processBlock, and the song is always reported as playing, since the session never stops.
class TrackPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setTimeInSamples(position.load());
        info.setIsPlaying(true);
        return info;
    }
    std::atomic<juce::int64> position{0};
};

// What an audio thread played, for the host's thread to compare: only blocks rendered wholly
// outside the host's edits.
struct Slot
{
    juce::int64 position = 0;
    // The even number that was current while the block played; it finds the expected audio for it.
    int epoch = 0;
};

// One plug-in instance with its audio thread, and the ring through which that thread hands its
// blocks to the host's thread. Just the audio thread moves written and just the host's thread
// moves checked, so the ring itself needs no lock.
struct Track
{
    std::unique_ptr<VornProcessor> processor;
    arahost::Instance* instance = nullptr;
    arahost::Track sequence;
    TrackPlayHead playHead;
    juce::AudioBuffer<float> ringAudio{2, ringSlots* blockSize};
    Slot slots[ringSlots];
    // Counts the blocks put in the ring. It is raised after the slot and its audio are complete,
    // so whatever lies below it can be read from the host's thread.
    std::atomic<long long> written{0};
    long long checked = 0;
    std::atomic<long long> blocks{0};
    std::atomic<long long> allocations{0}; // after the first block
    std::atomic<long long> releases{0};
    // Set as the thread's last act. Until then the thread may still be waiting for a read, so
    // joining it earlier could hang.
    std::atomic<bool> done{false};
    std::thread thread;
    // Held around every block, and by the host's thread while the track is inactive.
    std::mutex processing;
};

// Each compared block is counted as at most one of lost, stale and wrong; those left over were
// right to the sample.
struct Figures
{
    long long compared = 0, lost = 0, stale = 0, wrong = 0;
    long long lostOn[numTracks] = {}, staleOn[numTracks] = {}, wrongOn[numTracks] = {};
};

// Plays the session and compares it. The epoch ties the threads together: it is even while the
// session stands still and odd during an edit. An audio thread keeps a block only if it saw the
// same even number before and after it, and the host's thread publishes the expected audio under a
// number before making it current. Audio threads thus never wait for the comparison, and a block
// is never held against a state it did not play in.
class DawSession : public vorntest::DocumentFixture
{
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        arahost::DocumentOptions options;
        options.hostThread = &host;
        // The base's document is let go before another is made, one whose host has a thread of its
        // own on which it serves reads.
        document.reset();
        document = std::make_unique<arahost::Document>(createARAFactory(), options);
        controller()->setClock([this] { return now; });
        // Misuses are counted across the whole program, so the session is judged by what it adds
        // to this number.
        misusesBefore = arahost::misuseCount();
    }

    void TearDown() override
    {
        // The order matters. The audio threads must be gone before their processors, and no
        // analysis may be under way when the instances and then the document go, as its reads are
        // served by this very thread. The editor belongs to the first track's processor and has to
        // be deleted before it.
        stopThreads();
        pumpUntil([&] { return !anyReading(); });
        editor.reset();
        for (auto& track : tracks)
        {
            // A Call marks what the host's thread is doing. If a read is found waiting for this
            // thread meanwhile, it is reported as a stall under this name.
            const arahost::HostThread::Call call(&host, "releaseResources");
            track->processor->releaseResources();
            track->instance->release();
            track->processor.reset();
        }
        DocumentFixture::TearDown();
    }

    // --- the session ----------------------------------------------------------------------------

    void run(const Case& c)
    {
        realtime = c.realtime;
        makeRecordings();
        // The recordings are analysed before there is any instance, so the first block already has
        // segments to be gated by.
        analyseAll();
        makeTracks();
        layOutClips();
        prepareTracks(); // regions first, then activation, as ARA 2 hosts do
        if (editor == nullptr)
            editor.reset(tracks[0]->processor->createEditor());
        // The timer gets to act on the new clips before their segments are read for the expected
        // audio. The epoch is still 0, so the first blocks are compared with this set.
        tick();
        publishExpectations(0);

        if (c.lockStep)
            playInLockStep(c);
        else
            playFreeRunning(c);

        long long allocations = 0, releases = 0, blocks = 0;
        for (auto& t : tracks)
        {
            allocations += t->allocations;
            releases += t->releases;
            blocks += t->blocks;
        }
        const auto stalls = host.stalls();
        std::cout << "daw session (" << c.name << "): " << numTracks << " tracks, " << blocks
                  << " blocks played, " << figures.compared << " compared, " << figures.lost
                  << " lost, " << figures.stale << " stale, " << figures.wrong << " wrong; "
                  << allocations << " allocations and " << releases
                  << " frees on the audio threads after their first block; " << stalls.size()
                  << " host calls that waited for a read\n";
        for (int t = 0; t < numTracks; ++t)
            if (figures.lostOn[t] + figures.staleOn[t] + figures.wrongOn[t] > 0)
                std::cout << "  track " << t << ": " << figures.lostOn[t] << " lost, "
                          << figures.staleOn[t] << " stale, " << figures.wrongOn[t] << " wrong\n";
        for (const auto& s : stalls)
            ADD_FAILURE() << "the host's thread waited, inside " << s
                          << ", for a read that waits for it: a host whose reads run on its "
                             "thread hangs there";
        // The other checks would pass if next to nothing had been compared. Blocks that overlap an
        // edit are left out, so all cannot be asked for; the 4800 blocks of the offline case must
        // give more than 1200.
        EXPECT_GT(figures.compared, blocks / 4) << "too few blocks compared";
        EXPECT_EQ(figures.lost, 0) << "blocks silent where a clip should sound";
        EXPECT_EQ(figures.stale, 0) << "blocks played as before the host's last change";
        EXPECT_EQ(figures.wrong, 0) << "blocks neither right, lost nor stale";
        EXPECT_EQ(allocations, 0) << "the audio threads allocated";
        EXPECT_EQ(releases, 0) << "the audio threads freed";
        EXPECT_EQ(arahost::misuseCount(), misusesBefore) << arahost::lastMisuse();
    }

    // Runs all tracks block by block. The host's thread sets goBlock to n, each audio thread
    // renders block n and adds itself to finished, and the host goes on once all eight have. The
    // rendering is done outside stepLock, so the tracks still run at the same time as each other.
    void playInLockStep(const Case& c)
    {
        for (auto& t : tracks)
        {
            auto* track = t.get();
            track->thread = std::thread(
                [this, track]
                {
                    for (long long n = 0;; ++n)
                    {
                        {
                            std::unique_lock<std::mutex> guard(stepLock);
                            stepped.wait(guard, [&] { return quit || goBlock >= n; });
                            if (quit)
                                break;
                        }
                        renderOne(*track, n);
                        const std::lock_guard<std::mutex> guard(stepLock);
                        ++finished;
                        stepped.notify_all();
                    }
                    track->done = true;
                });
        }
        for (int n = 0; n < c.blocks; ++n)
        {
            // With an edit every 20 blocks, block 20 takes the first entry and block 40 the
            // second; after the last the list starts again. Block 0 has none, so the laid-out
            // session is heard first.
            if (n > 0 && n % c.editEvery == 0)
                edit(c.edits[static_cast<size_t>(n / c.editEvery - 1) % c.edits.size()]);
            {
                const std::lock_guard<std::mutex> guard(stepLock);
                // Both are set under one lock while every audio thread is waiting or about to, so
                // none can count itself towards the wrong block.
                finished = 0;
                goBlock = n;
            }
            stepped.notify_all();
            std::unique_lock<std::mutex> guard(stepLock);
            while (finished < numTracks)
            {
                // An offline block may wait for a read that this thread has to serve. The lock is
                // let go for that, or threads that are done could not report it. A new read does
                // not signal the condition, hence the wait of 1 ms at most.
                guard.unlock();
                host.serviceReads();
                guard.lock();
                stepped.wait_for(guard, std::chrono::milliseconds(1));
            }
            guard.unlock();
            checkPlayed();
        }
        stopThreads();
        checkPlayed();
    }

    // Each thread at the pace of the audio, on its own; the host edits meanwhile.
    void playFreeRunning(const Case& c)
    {
        const auto blockMs = 1000.0 * blockSize / rate;
        // The start lies 20 ms ahead so that all threads exist by then and begin together.
        const auto start = juce::Time::getMillisecondCounterHiRes() + 20.0;
        for (auto& t : tracks)
        {
            auto* track = t.get();
            track->thread = std::thread(
                [this, track, blockMs, start, &c]
                {
                    for (long long n = 0; n < c.blocks && !quit; ++n)
                    {
                        // Each block's time is counted from the common start and not from the
                        // block before, so delays do not add up: a thread that is late skips the
                        // sleep until it has caught up.
                        const auto wait = start + static_cast<double>(n) * blockMs -
                                          juce::Time::getMillisecondCounterHiRes();
                        if (wait > 0)
                            std::this_thread::sleep_for(
                                std::chrono::microseconds(static_cast<long long>(wait * 1000.0)));
                        renderOne(*track, n);
                    }
                    track->done = true;
                });
        }
        // 25 blocks between edits make about 267 ms.
        const auto editMs = c.editEvery * blockMs;
        auto nextEdit = start + editMs;
        size_t editIndex = 0;
        const auto allDone = [&]
        {
            // The blocks counter rises for each block played, compared or not, so edits go on
            // until the last track is through.
            for (auto& t : tracks)
                if (t->blocks < c.blocks)
                    return false;
            return true;
        };
        while (!allDone())
        {
            host.serviceReads();
            checkPlayed();
            if (juce::Time::getMillisecondCounterHiRes() >= nextEdit)
            {
                edit(c.edits[editIndex++ % c.edits.size()]);
                // Counted from the end of the edit, so that a slow one is not followed at once by
                // the next and blocks remain to compare in between.
                nextEdit = juce::Time::getMillisecondCounterHiRes() + editMs;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        stopThreads();
        checkPlayed();
    }

    // Audio thread: one block at the shared timeline's position.
    void renderOne(Track& track, long long n)
    {
        // Block 188 is back at 0, and block 190 lies at 1024.
        const auto position = (n * blockSize) % trackLength;
        track.playHead.position = position;
        // Taken before the lock: if the block then has to wait for an edit that holds the track
        // inactive, the number has changed by the end and the block is dropped.
        const auto before = epoch.load();
        juce::MidiBuffer midi;
        std::unique_lock<std::mutex> active(track.processing);
        // Counting covers processBlock and nothing else of the loop, so the test's own allocations
        // do not enter.
        vorntest::allocations::countOnThisThread(true);
        const auto allocated = vorntest::allocations::allocatedOnThisThread();
        const auto freed = vorntest::allocations::freedOnThisThread();
        track.processor->processBlock(blockBuffer(), midi);
        const auto allocatedNow = vorntest::allocations::allocatedOnThisThread();
        const auto freedNow = vorntest::allocations::freedOnThisThread();
        vorntest::allocations::countOnThisThread(false);
        active.unlock();
        // The first block is exempt. It is also the first use of this thread's buffer, which is
        // allocated inside the counted stretch.
        if (n > 0)
        {
            track.allocations += allocatedNow - allocated;
            track.releases += freedNow - freed;
        }
        // An odd number means an edit was under way, a different one that an edit began meanwhile.
        // Having seen 4 before and 4 after, the block is kept for epoch 4; 5, or 4 followed by 5,
        // is dropped.
        if (before % 2 == 0 && epoch.load() == before)
        {
            const auto index = track.written.load();
            auto& slot = track.slots[index % ringSlots];
            slot.position = position;
            slot.epoch = before;
            for (int ch = 0; ch < 2; ++ch)
                track.ringAudio.copyFrom(ch, static_cast<int>(index % ringSlots) * blockSize,
                                         blockBuffer(), ch, 0, blockSize);
            track.written = index + 1;
        }
        ++track.blocks;
    }

    // One buffer for each audio thread. It is not cleared between blocks, so a block goes in
    // holding the output of the last one, and anything the processor fails to overwrite shows up
    // in the comparison.
    static juce::AudioBuffer<float>& blockBuffer()
    {
        thread_local juce::AudioBuffer<float> buffer(2, blockSize);
        return buffer;
    }

    // May be called again after the threads have ended, as TearDown does: a thread already joined
    // is passed over, so a test that stopped halfway is cleaned up the same way.
    void stopThreads()
    {
        {
            // Set under the lock, so that a thread cannot check quit, find it false and then miss
            // the signal.
            const std::lock_guard<std::mutex> guard(stepLock);
            quit = true;
        }
        stepped.notify_all();
        for (auto& t : tracks)
        {
            // A thread may be in an offline read that waits for this thread.
            while (t->thread.joinable() && !t->done)
            {
                host.serviceReads();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            if (t->thread.joinable())
                t->thread.join();
        }
    }

    // --- comparing ------------------------------------------------------------------------------

    void checkPlayed()
    {
        // Runs on the host's thread and takes every block finished since the last call. It has to
        // be called often enough that no track gets more than a ring ahead, since older slots are
        // overwritten.
        for (int t = 0; t < numTracks; ++t)
        {
            auto& track = *tracks[static_cast<size_t>(t)];
            const auto written = track.written.load();
            ASSERT_LE(written - track.checked, ringSlots) << "the comparison fell behind";
            for (; track.checked < written; ++track.checked)
            {
                const auto& slot = track.slots[track.checked % ringSlots];
                const auto found = expectations.find(slot.epoch);
                // The expected audio of older epochs is thrown away after a few edits; a block
                // that comes too late for its own is not judged.
                if (found == expectations.end())
                    continue;
                // Stale: as an earlier state of the session, or as the analysed audio when the
                // host has changed it since.
                std::vector<const juce::AudioBuffer<float>*> before;
                for (auto& [e, earlier] : expectations)
                    if (e < slot.epoch)
                        before.push_back(&earlier[static_cast<size_t>(t)]);
                if (const auto o = outdated.find(slot.epoch); o != outdated.end())
                    before.push_back(&o->second[static_cast<size_t>(t)]);
                const auto offset = static_cast<int>(track.checked % ringSlots) * blockSize;
                classify(t, slot, found->second[static_cast<size_t>(t)], before, offset);
            }
        }
    }

    // Sorts a block into right, stale, lost or wrong, in that order. Samples must be equal
    // exactly, which can be asked because the expected audio is made with the engine's own gate
    // and room tone functions.
    void classify(int t, const Slot& slot, const juce::AudioBuffer<float>& expected,
                  const std::vector<const juce::AudioBuffer<float>*>& before, int offset)
    {
        const auto& played = tracks[static_cast<size_t>(t)]->ringAudio;
        const auto p = static_cast<int>(slot.position);
        const auto matches = [&](const juce::AudioBuffer<float>& audio)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    if (played.getSample(ch, offset + i) != audio.getSample(ch, p + i))
                        return false;
            return true;
        };
        const bool same = matches(expected);
        bool onlyMissing = true, sameAsBefore = false;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
            {
                const auto x = played.getSample(ch, offset + i);
                // Lost means that each sample is either right or silent. Where two clips overlap
                // and one is missing, the played sample is the other clip alone, which is neither,
                // so such a block counts as wrong.
                onlyMissing = onlyMissing && (x == expected.getSample(ch, p + i) || x == 0.0f);
            }
        for (const auto* earlier : before)
            sameAsBefore = sameAsBefore || (!same && matches(*earlier));
        ++figures.compared;
        if (same)
            return;
        const char* kind = "wrong";
        // Stale is asked before lost: silence where a clip has just arrived fits both, and if an
        // earlier state was silent there, the missed change is the better description.
        if (sameAsBefore)
        {
            ++figures.stale;
            ++figures.staleOn[t];
            kind = "stale";
        }
        else if (onlyMissing)
        {
            ++figures.lost;
            ++figures.lostOn[t];
            kind = "lost";
        }
        else
        {
            ++figures.wrong;
            ++figures.wrongOn[t];
        }
        // A long failure would flood the output, so a line is printed just when the kind changes
        // on a track, and no more than 40 in all. Right blocks in between do not reset the kind.
        if (kind != lastKind[t] && ++reported <= 40)
            std::cout << "  track " << t << ", block at " << slot.position << ": " << kind
                      << " (after " << lastEdit << ")\n";
        lastKind[t] = kind;
    }

    // Every track as its clips should sound now, kept beside the two before it.
    void publishExpectations(int forEpoch)
    {
        const juce::ScopedNoDenormals noDenormals; // as in the audio callback
        // Beside them, as a plug-in that missed the content updates would play them.
        for (const bool asAnalysed : {false, true})
        {
            std::vector<juce::AudioBuffer<float>> tracksNow(
                numTracks, juce::AudioBuffer<float>(2, trackLength));
            // JUCE does not clear a new buffer, and the clips are added to what is there.
            for (auto& b : tracksNow)
                b.clear();
            for (const auto& clip : clips)
                addExpected(clip, tracksNow[static_cast<size_t>(clip.track)], asAnalysed);
            (asAnalysed ? outdated : expectations)[forEpoch] = std::move(tracksNow);
        }
        // The map is sorted by epoch, so the first entry is the oldest. Six sets are kept, the
        // current one and five to recognise stale blocks by; each takes about 6 MB (8 tracks, 2
        // channels, 96256 floats).
        while (expectations.size() > 6)
            expectations.erase(expectations.begin());
        // Just the newest is needed: a block is held against the outdated audio of its own epoch,
        // and edit compares what has been played before it publishes again.
        while (outdated.size() > 1)
            outdated.erase(outdated.begin());
    }

    // Works out what a clip should sound like without going through the processor. Segments, room
    // tone and controls are taken from the plug-in as they are, so this tests the playing and not
    // the analysis. Whether the host allows sample access is not asked: a clip whose access is off
    // has to go on sounding as before.
    void addExpected(const Clip& clip, juce::AudioBuffer<float>& track, bool asAnalysed)
    {
        const auto& recording = recordings[static_cast<size_t>(clip.recording)];
        auto* modification = plugIn(clip.modification);
        auto* source = plugIn(recording.source);
        const auto segments = modification->copySegments();
        const auto tone = source->copyRoomTone();
        // True just when the outdated version is wanted and the content has changed since the
        // analysis. Otherwise both versions come out the same, and comparing with the second adds
        // nothing.
        const bool old = asAnalysed && !recording.analysedAsIs;
        const auto& content = old ? recording.analysed : recording.content;
        // New samples that have not been analysed must not be gated by segments that belong to the
        // old ones; the outdated version does exactly that, so the mistake can be recognised.
        const bool gated =
            (recording.analysedAsIs || old) && modification->trimOn && segments != nullptr;
        const bool fills = modification->roomTone && tone != nullptr && !tone->empty();
        // A fade of 12.5 ms comes to 600 samples.
        const auto fade = std::llround(modification->fadeMs * 0.001 * rate);
        std::vector<float> channel(recordingLength), fill(recordingLength);
        for (int ch = 0; ch < 2; ++ch)
        {
            std::copy_n(content.getReadPointer(ch), recordingLength, channel.begin());
            if (gated)
            {
                // The tone is made for the whole recording from its beginning, so what fills a cut
                // depends on the place in the recording and not on where the clip starts.
                if (fills)
                    vorn::renderRoomTone(*tone, ch, fill.data(), recordingLength, 0);
                const vorn::CutSound cut{
                    vorn::cutGain(modification->depthDb, modification->roomTone), false,
                    fills ? fill.data() : nullptr};
                // The gate runs over the whole recording and the clip is cut out afterwards. A
                // fade that begins before the clip's first sample is then already under way at its
                // edge.
                vorn::applyGate(channel.data(), recordingLength, 0, *segments, fade, cut);
            }
            // Samples are added, so clips that overlap on a track sound together, and what would
            // reach beyond the loop's end is left out.
            for (juce::int64 i = 0; i < clip.length && clip.at + i < trackLength; ++i)
                track.addSample(ch, static_cast<int>(clip.at + i),
                                channel[static_cast<size_t>(clip.from + i)]);
        }
    }

    // --- the host's edits -----------------------------------------------------------------------

    // The audio threads' blocks from here on are not compared until the edit is over.
    void edit(Edit e)
    {
        // Blocks already played are compared first, while the audio expected for them is sure to
        // be there still.
        checkPlayed();
        ++epoch;
        // Also picks the clip, the recording, the sound and the seed of new content, so a case
        // makes the same edits each time it runs.
        ++edits;
        switch (e)
        {
        case Edit::moveRegion:
        {
            auto& clip = nextClip();
            // A step of 3707 samples is no multiple of the block size, so the clip's edges come to
            // lie inside blocks. The remainder keeps the whole clip within the loop: one of 57600
            // samples starts below 38656.
            clip.at = (clip.at + 7 * blockSize + 123) % (trackLength - clip.length);
            editCycle([&] { document->updateRegion(clip.region, where(clip)); });
            lastEdit = "a region moved";
            break;
        }
        case Edit::changeControls:
            changeControls(nextClip());
            lastEdit = "controls changed";
            break;
        case Edit::replaceRegion:
            replaceRegion();
            lastEdit = "a region removed and another added";
            break;
        case Edit::moveSelection:
        {
            const auto& clip = nextClip();
            // The clip may lie on any track, though the first one's instance is told. Selecting
            // must not change what is heard, so the expected audio stays the same.
            tracks[0]->instance->setSelection({clip.region});
            lastEdit = "the selection moved";
            break;
        }
        case Edit::accessOff:
        {
            auto& r = nextReadable();
            // The samples are still in the plug-in's memory, and the clips have to play on from
            // there.
            document->enableSampleAccess(r.source, false);
            r.access = false;
            lastEdit = "sample access off";
            break;
        }
        case Edit::accessOnAndUpdateWhileRead:
            accessOnAndUpdateWhileRead();
            lastEdit = "sample access on, content updated while read, analysed";
            break;
        case Edit::updateContent:
        {
            updateContent(nextReadable());
            lastEdit = "content updated";
            break;
        }
        case Edit::analyse:
            analyseAll();
            lastEdit = "analysed";
            break;
        }
        // The controller acts on the edit in its timer, and the expected audio is read from the
        // plug-in, so the tick has to come first.
        tick();
        // The first edit takes the epoch from 0 to 1, publishes for 2 and then makes it 2. If the
        // number were raised first, a block could carry it before there was anything to compare it
        // with.
        publishExpectations(epoch + 1);
        ++epoch;
    }

    // ARA allows changes to the document's objects only between these two calls.
    template <typename Change> void editCycle(Change change)
    {
        document->beginEditing();
        change();
        document->endEditing();
    }

    // Seven shares no factor with the ten clips, so successive edits jump about the list and still
    // reach every clip: edit 1 takes clip 7, edit 2 clip 4, edit 3 clip 1. Within one edit the
    // answer stays the same.
    Clip& nextClip() { return clips[static_cast<size_t>(edits * 7) % clips.size()]; }

    // The next recording whose samples the plug-in may read.
    Recording& nextReadable()
    {
        // The loop has no end if no recording is readable. The cases keep to that by following
        // each accessOff with an edit that turns access on again.
        for (int i = 0;; ++i)
        {
            auto& r = recordings[static_cast<size_t>(edits + i) % recordings.size()];
            if (r.access)
                return r;
        }
    }

    void changeControls(Clip& clip)
    {
        struct Sound
        {
            float thresholdDb, depthDb;
            bool roomTone, trimOn;
        };
        static const Sound sounds[] = {
            {-40.0f, -61.0f, false, true},
            {-50.0f, -20.0f, false, true},
            {-45.0f, -61.0f, true, true},
            {-45.0f, -61.0f, false, false},
        };
        const auto& s = sounds[static_cast<size_t>(edits) % std::size(sounds)];
        // The current controls are read first and four of them replaced, so the clip keeps its
        // fade and its allSilences setting.
        auto controls = plugIn(clip.modification)->getControls();
        controls.thresholdDb = s.thresholdDb;
        controls.depthDb = s.depthDb;
        controls.roomTone = s.roomTone;
        controls.trimOn = s.trimOn;
        plugIn(clip.modification)->setControls(controls);
    }

    void replaceRegion()
    {
        auto& clip = nextClip();
        // The new clip takes another recording on the same track. It starts below 40000 and is
        // 24000 long, so it ends inside the loop, and samples 4800 to 28800 lie inside the
        // recording.
        Clip fresh{(clip.recording + 1) % numRecordings,
                   clip.track,
                   (clip.at + 9000) % 40000,
                   4800,
                   24000,
                   {},
                   {}};
        // An ARA 2 host changes a renderer's regions only while its instance is inactive.
        auto& track = *tracks[static_cast<size_t>(fresh.track)];
        // Held until the function returns. The track's audio thread waits at its next block and
        // goes on once the processor has been prepared again.
        const std::lock_guard<std::mutex> inactive(track.processing);
        {
            const arahost::HostThread::Call call(&host, "releaseResources");
            track.processor->releaseResources();
        }
        editCycle(
            [&]
            {
                // The region refers to the modification, so it has to go first.
                document->destroyRegion(clip.region);
                document->destroyModification(clip.modification);
                fresh.modification = document->createModification(
                    recordings[static_cast<size_t>(fresh.recording)].source);
                fresh.region = document->createRegion(fresh.modification, where(fresh));
                track.instance->addToPlaybackRenderer(fresh.region);
            });
        prepare(track);
        // The new clip takes the old one's place in the list, so the number of clips stays ten and
        // no entry refers to destroyed objects.
        clip = fresh;
        trimAllSilences(clip);
    }

    // The host says the recording changed while the plug-in reads it: a host whose reads wait
    // for its thread learns here whether the plug-in makes its thread wait for a read.
    void accessOnAndUpdateWhileRead()
    {
        Recording* off = nullptr;
        // Prefers the recording whose access an earlier edit turned off; if there is none, a
        // readable one is updated.
        for (auto& r : recordings)
            if (!r.access)
                off = &r;
        auto& r = off != nullptr ? *off : nextReadable();
        if (!r.access)
            document->enableSampleAccess(r.source, true);
        r.access = true;
        startAnalysis(r);
        // pumpUntil asks before it serves, so it returns with the read still waiting and the
        // content changes in the middle of the analysis. The second condition ends the wait when
        // no analysis is running.
        pumpUntil([&] { return host.pendingReads() > 0 || !*plugIn(r.source)->reading; });
        updateContent(r);
        // Waits for the analysis that was interrupted and then has the new content read.
        analyseAll();
    }

    void updateContent(Recording& r)
    {
        // Seeds from 101 up never meet the recordings' first seeds, 1 to 4, so the content really
        // changes.
        r.content = makeContent(static_cast<unsigned>(100 + edits));
        // The samples are replaced before the plug-in hears of it; told first, it could read the
        // old ones and take them for the new.
        r.memory->replaceContent(r.content);
        r.analysedAsIs = false;
        document->notifyContentChanged(r.source, ARA::ContentUpdateScopes::samplesAreAffected());
    }

    // --- setting up -----------------------------------------------------------------------------

    // Bursts of sound between stretches of a quiet room.
    static juce::AudioBuffer<float> makeContent(unsigned seed)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
        juce::AudioBuffer<float> content(2, recordingLength);
        bool loud = false;
        int left = 0;
        for (int i = 0; i < recordingLength; ++i)
        {
            // The count starts at 0, so the first sample already switches to loud and each
            // recording opens with a burst. Every stretch lasts 2400 to 14400 samples, 50 to 300
            // ms.
            if (--left <= 0)
            {
                loud = !loud;
                left = std::uniform_int_distribution<int>(2400, 14400)(random);
            }
            for (int ch = 0; ch < 2; ++ch)
                content.setSample(ch, i, noise(random) * (loud ? 0.5f : 0.001f));
        }
        return content;
    }

    void makeRecordings()
    {
        for (int i = 0; i < numRecordings; ++i)
        {
            Recording r;
            r.content = makeContent(static_cast<unsigned>(i + 1));
            r.memory = std::make_shared<arahost::MemoryAudioProvider>(r.content, rate);
            // The plug-in sees the outer provider, which has each read carried out on the host's
            // thread. The inner one is kept as well, so that its content can be replaced later.
            r.source = addSource(std::make_shared<arahost::HostThreadAudioProvider>(r.memory, host),
                                 juce::String("Take ") + juce::String(i + 1));
            recordings.push_back(std::move(r));
        }
    }

    void makeTracks()
    {
        for (int t = 0; t < numTracks; ++t)
        {
            auto track = std::make_unique<Track>();
            track->processor = std::make_unique<VornProcessor>();
            track->sequence = document->createTrack("Track " + juce::String(t + 1));
            arahost::Roles roles;
            // The first track's instance alone has the editor roles; it is also the one that gets
            // an editor window and the selection.
            roles.editorRenderer = roles.editorView = t == 0;
            track->instance = document->bind(vornentry::binding(*track->processor), roles);
            ASSERT_NE(track->instance, nullptr);
            tracks.push_back(std::move(track));
        }
    }

    // Recording 0 on three tracks (twice on the third), recording 1 on two (twice on the
    // second), recording 2 on two, recording 3 on one; some clips with depth or room tone.
    void layOutClips()
    {
        const int L = recordingLength;
        // The columns are recording, track, place on the timeline, place in the recording and
        // length. The second clip on track 2 starts at 1 s and plays its recording from 0.5 s for
        // 0.7 s, to the end.
        const Clip layout[] = {
            {0, 0, 0, 0, L, {}, {}},
            {0, 1, 9600, 0, L, {}, {}},
            {0, 2, 0, 0, 24000, {}, {}},
            {0, 2, 48000, 24000, 33600, {}, {}},
            {1, 3, 4800, 0, L, {}, {}},
            {1, 4, 14400, 0, 28800, {}, {}},
            {1, 4, 57600, 28800, 28800, {}, {}},
            {2, 5, 0, 0, L, {}, {}},
            {2, 6, 19200, 0, L, {}, {}},
            {3, 7, 0, 0, L, {}, {}},
        };
        editCycle(
            [&]
            {
                std::map<int, arahost::Modification> first;
                for (auto clip : layout)
                {
                    const auto& r = recordings[static_cast<size_t>(clip.recording)];
                    // A duplicated track's clip starts from the original's edit.
                    clip.modification = first.count(clip.recording) != 0
                                            ? document->cloneModification(first[clip.recording])
                                            : document->createModification(r.source);
                    // emplace leaves an existing entry alone, so all later clips of a recording
                    // are cloned from its first.
                    first.emplace(clip.recording, clip.modification);
                    clip.region = document->createRegion(clip.modification, where(clip));
                    tracks[static_cast<size_t>(clip.track)]->instance->addToPlaybackRenderer(
                        clip.region);
                    clips.push_back(clip);
                }
            });
        for (auto& clip : clips)
            trimAllSilences(clip);
        // Clip 8 is a clone of clip 7. Its controls are changed after the cloning, so the room
        // tone is on for track 6 and stays off for track 5, which plays the same recording.
        auto tone = plugIn(clips[8].modification)->getControls();
        tone.roomTone = true;
        plugIn(clips[8].modification)->setControls(tone);
        auto depth = plugIn(clips[9].modification)->getControls();
        depth.depthDb = -20.0f;
        plugIn(clips[9].modification)->setControls(depth);
    }

    void trimAllSilences(const Clip& clip)
    {
        auto controls = plugIn(clip.modification)->getControls();
        controls.allSilences = true;
        plugIn(clip.modification)->setControls(controls);
    }

    // The host states times in seconds, so the plug-in has to get back to the exact sample from
    // them; one sample off would fail the comparison. Both durations are equal, which means no
    // time stretching.
    arahost::RegionOptions where(const Clip& clip) const
    {
        arahost::RegionOptions o;
        o.startInPlaybackTime = static_cast<double>(clip.at) / rate;
        o.durationInPlaybackTime = static_cast<double>(clip.length) / rate;
        o.startInModificationTime = static_cast<double>(clip.from) / rate;
        o.durationInModificationTime = o.durationInPlaybackTime;
        o.track = tracks[static_cast<size_t>(clip.track)]->sequence;
        return o;
    }

    void prepareTracks()
    {
        for (auto& track : tracks)
            prepare(*track);
    }

    void prepare(Track& track)
    {
        const arahost::HostThread::Call call(&host, "prepareToPlay");
        auto& p = *track.processor;
        p.setPlayHead(&track.playHead);
        // Set before prepareToPlay, so the processor knows the mode while it prepares.
        p.setNonRealtime(!realtime);
        // JUCE's prepareToPlay does not store these by itself; a host sets them first, and so does
        // this one.
        p.setRateAndBufferSizeDetails(rate, blockSize);
        p.prepareToPlay(rate, blockSize);
    }

    // --- the host's thread ----------------------------------------------------------------------

    void tick()
    {
        const arahost::HostThread::Call call(&host, "the controller's timer");
        // The timer is called by hand, so the test decides when the controller works and needs no
        // message loop for it.
        controller()->timerCallback();
    }

    void startAnalysis(Recording& r)
    {
        // The controller leaves a source alone until it has been quiet for this long. The clock is
        // the test's own, so it is put forward and nobody has to wait.
        now += vornara::VornDocumentController::quietPeriodMs;
        // Returns when the source no longer asks to be read, which does not mean that its analysis
        // is done; the callers wait for that.
        for (int i = 0; i < 10 && plugIn(r.source)->needsReading; ++i)
            tick();
    }

    // Reads every readable recording that needs it now, serving the reads, and lets the
    // segments follow.
    void analyseAll()
    {
        // Each round first waits for running analyses and then starts one more, so they run one
        // after another. Four unread recordings take four rounds and a fifth to see that none is
        // left. The limit ends the loop if a source keeps asking.
        for (int round = 0; round < 20; ++round)
        {
            pumpUntil([&] { return !anyReading(); });
            Recording* unread = nullptr;
            for (auto& r : recordings)
                if (r.access && plugIn(r.source)->needsReading)
                    unread = &r;
            if (unread == nullptr)
                break;
            startAnalysis(*unread);
        }
        tick();
        // A recording without access cannot be read now and keeps what it had from its last
        // analysis.
        for (auto& r : recordings)
            if (r.access)
            {
                ASSERT_FALSE(plugIn(r.source)->needsReading) << "a recording was never read";
                ASSERT_NE(plugIn(r.source)->copyCache(), nullptr) << "a recording not in memory";
                r.analysedAsIs = true;
                r.analysed = r.content;
            }
    }

    // Waits on the host's thread without blocking it: the reads the wait depends on are served
    // here. The condition is tested before each serving, so the call returns with newer reads
    // still waiting. A failed assertion leaves this function but not its caller.
    template <typename Predicate> void pumpUntil(Predicate done)
    {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(vorntest::patienceMs);
        while (!done())
        {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "waited in vain";
            host.serviceReads();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    bool anyReading()
    {
        for (const auto& r : recordings)
            if (*plugIn(r.source)->reading)
                return true;
        return false;
    }

    arahost::HostThread host{stallPatienceMs};
    bool realtime = false;
    std::vector<Recording> recordings;
    std::vector<Clip> clips;
    // Held by pointer because their addresses must not change: the threads keep one to their
    // track, and the processor one to its play head.
    std::vector<std::unique_ptr<Track>> tracks;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::atomic<int> epoch{0};                                         // odd while the host edits
    std::map<int, std::vector<juce::AudioBuffer<float>>> expectations; // by even epoch
    std::map<int, std::vector<juce::AudioBuffer<float>>> outdated;     // the same, as analysed
    // Guards goBlock and finished, the two numbers of the lock-step play.
    std::mutex stepLock;
    std::condition_variable stepped;
    // The threads begin with block 0, so -1 holds them until the host releases it.
    long long goBlock = -1;
    int finished = 0;
    bool quit = false;
    int edits = 0;
    int reported = 0;
    const char* lastKind[numTracks] = {};
    const char* lastEdit = "nothing";
    int misusesBefore = 0;
    Figures figures;
};

// 600 blocks with an edit at every 20th make 29 edits, three times through the list and five more.
// The content updated in the third edit is not analysed until the sixth, so for 60 blocks its
// clips must play ungated while the selection moves and a region is replaced.
const Case lockStepOffline{"lock-step, offline",
                           false,
                           true,
                           600,
                           20,
                           {Edit::moveRegion, Edit::changeControls, Edit::updateContent,
                            Edit::moveSelection, Edit::replaceRegion, Edit::analyse,
                            Edit::accessOff, Edit::accessOnAndUpdateWhileRead}};
// 1500 blocks are 16 s of audio, and an edit at every 30th makes 49. Content changes only together
// with an analysis here, so no clip is left ungated for want of one.
const Case lockStepRealtime{"lock-step, real time",
                            true,
                            true,
                            1500,
                            30,
                            {Edit::moveRegion, Edit::changeControls, Edit::replaceRegion,
                             Edit::moveSelection, Edit::accessOff,
                             Edit::accessOnAndUpdateWhileRead}};
// 375 blocks last 4 s, which is also how long the test takes to play them, as the threads keep to
// the clock.
const Case freeRunningRealtime{"free-running, real time",
                               true,
                               false,
                               375,
                               25,
                               {Edit::moveRegion, Edit::changeControls, Edit::replaceRegion,
                                Edit::moveSelection, Edit::accessOff,
                                Edit::accessOnAndUpdateWhileRead}};

TEST_F(DawSession, EightTracksInLockStepOfflineLoseNothing)
{
    run(lockStepOffline);
}

TEST_F(DawSession, EightTracksInLockStepInRealTimeLoseNothing)
{
    run(lockStepRealtime);
}

TEST_F(DawSession, EightTracksFreeRunningInRealTimeLoseNothing)
{
    run(freeRunningRealtime);
}

} // namespace
