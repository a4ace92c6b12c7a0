#include "tests/ara/RendererFixture.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/AudioThread.h"

#include <algorithm>
#include <chrono>

namespace
{

using vorntest::AudioThread;
using vorntest::Clip;
using vorntest::LoopingPlayHead;
using vorntest::pattern;

// Four clips on a stereo track: two kept in memory and cut (the first with room tone to fill its
// cuts), one never analysed (read through a read-ahead that a slow host keeps behind, so
// realtime reads miss), and one added after the host prepared, whose reader stays missing (the
// message loop does not run here): every path of a block runs.
class RealtimeSafety : public vorntest::RendererFixture
{
protected:
    void SetUp() override
    {
        RendererFixture::SetUp();
        bind();
        std::vector<float> speech = pattern(96000, 1);
        for (size_t i = 12000; i < 84000; ++i)
            speech[i] *= 0.001f;
        inMemory.push_back(addClip(audioOf({speech, speech}), span(0.0, 0.0, 1.0)));
        inMemory.push_back(addClip(audioOf({pattern(48000, 2)}), span(0.5, 0.25, 0.5)));
        for (const auto& clip : inMemory)
        {
            analyse(clip.source);
            setTrim(clip, true, true);
        }
        ASSERT_NE(plugIn(inMemory[0].source)->copyRoomTone(), nullptr);
        // Its analysis fails past the part the region plays, so it is never kept in memory.
        auto slowHost = audioOf({pattern(48000, 3)});
        slowHost->setDelayMs(3);
        slowHost->failFrom(40000);
        readThrough = addClip(slowHost, span(0.25, 0.0, 0.6));
        start();
        withoutReader = addClip(audioOf({pattern(48000, 4)}), span(0.1, 0.0, 0.5));
        processor->setNonRealtime(false);
        processor->setPlayHead(&playHead);
    }

    void TearDown() override
    {
        processor->setPlayHead(nullptr);
        RendererFixture::TearDown();
    }

    std::vector<Clip> inMemory;
    Clip readThrough, withoutReader;
    LoopingPlayHead playHead{72000};
    vorntest::HeapTraffic traffic;
};

// The message thread does what a user and a host do during playback, at the controller's pace:
// a replaced segment list or clip copy is released by the next replacement, so the test lets the
// audio thread finish a block before it replaces one again, as the 100 ms timer always does.
TEST_F(RealtimeSafety, TheAudioThreadNeverAllocatesOrFreesWhileTheDocumentChanges)
{
    const auto allocatedBefore = vorntest::allocations::allocated();
    const auto freedBefore = vorntest::allocations::freed();
    {
        // Now and then a block longer than the host prepared for.
        AudioThread audio(*processor, playHead, 128, traffic, 1300);
        for (int round = 0; round < 60; ++round)
        {
            const auto& clip = inMemory[static_cast<size_t>(round) % inMemory.size()];
            auto controls = plugIn(clip.modification)->getControls();
            controls.thresholdDb = round % 2 == 0 ? -40.0f : -50.0f;
            controls.trimOn = round % 7 != 3;
            controls.roomTone = round % 4 < 2;
            plugIn(clip.modification)->setControls(controls);
            controller()->timerCallback(); // swaps in the new segment list
            ASSERT_TRUE(audio.waitForBlocks(2));

            if (round % 10 == 5)
            {
                document->notifyContentChanged(clip.source,
                                               ARA::ContentUpdateScopes::samplesAreAffected());
                analyse(clip.source); // a new copy of the clip and new segments
                ASSERT_TRUE(audio.waitForBlocks(2));
            }
            if (round % 6 == 2)
            {
                document->beginEditing();
                ASSERT_TRUE(audio.waitForBlocks(2));
                document->endEditing();
            }
            if (round % 8 == 4)
                processor->setBypassed(!processor->isBypassed());
            if (round % 12 == 7)
            {
                // The host assigns one more clip: blocks find its reader missing until the
                // message loop runs.
                document->beginEditing();
                addClip(audioOf({pattern(4800, round)}), span(0.05, 0.0, 0.1));
                document->endEditing();
                ASSERT_TRUE(audio.waitForBlocks(2));
                juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
            }
            if (round % 9 == 0)
            {
                // Stopped, the playhead moved: the warm-up reads.
                playHead.playing = false;
                playHead.position = 20000 + round * 100;
                ASSERT_TRUE(audio.waitForBlocks(2));
                playHead.playing = true;
            }
        }
        ASSERT_TRUE(audio.waitForBlocks(2));
        EXPECT_GT(renderer()->blockCount, 100);
    }
    EXPECT_EQ(vorntest::allocations::allocated() - allocatedBefore, 0);
    EXPECT_EQ(vorntest::allocations::freed() - freedBefore, 0);
}

// Every lock a block can touch, held on another thread for far longer than a block takes: the
// audio thread goes on rendering blocks all the while.
TEST_F(RealtimeSafety, NoLockHeldElsewhereHoldsUpTheAudioThread)
{
    auto* source = plugIn(inMemory[0].source);
    struct Row
    {
        const char* lock;
        std::function<void()> take, release;
    };
    const Row rows[] = {
        {"the processing lock, for a host edit", [&] { controller()->willBeginEditing(nullptr); },
         [&] { controller()->didEndEditing(nullptr); }},
        {"a clip's data lock", [&] { source->dataLock.enter(); }, [&] { source->dataLock.exit(); }},
    };
    constexpr int holdMs = 400;
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.lock);
        AudioThread audio(*processor, playHead, 128, traffic);
        ASSERT_TRUE(audio.waitForBlocks(10));

        std::atomic<bool> held{false};
        std::atomic<long long> blocksWhileHeld{0};
        std::thread holder(
            [&]
            {
                row.take();
                held = true;
                const auto from = audio.blocks.load();
                juce::Thread::sleep(holdMs);
                blocksWhileHeld = audio.blocks.load() - from;
                row.release();
            });
        holder.join();
        ASSERT_TRUE(held);
        EXPECT_GT(blocksWhileHeld, 20);
        EXPECT_LT(audio.longestBlockMs.load(), holdMs / 2.0);
    }
}

} // namespace
