/*
 * Checks the line about an instance's state that logStateIfChanged writes to the log, and that it
 * writes one just when the text differs from the last. The tests change the state step by step
 * (bound, analysed, playing), call it after each step, and read the log back through statusLines.
 */
#include "platform/ara/host/Transport.h"
#include "tests/processor/BoundProcessorFixture.h"
#include "tests/support/LockHolder.h"

namespace
{

class StatusLine : public vorntest::BoundProcessorFixture
{
protected:
    // Other parts of the program may write to the same log, so lines are told apart by how they
    // begin; the counts below hold for status lines alone.
    static juce::StringArray statusLines()
    {
        juce::StringArray lines;
        for (const auto& line : logLines())
            if (line.startsWith("bound="))
                lines.add(line);
        return lines;
    }
};

TEST_F(StatusLine, AnUnboundInstanceWritesOneLineAndThenNothing)
{
    processor = std::make_unique<VornProcessor>();
    // The state does not change between the calls, so the last four must add nothing.
    for (int i = 0; i < 5; ++i)
        processor->logStateIfChanged();
    EXPECT_EQ(statusLines(), juce::StringArray("bound=no roles= regions=0"));
}

TEST_F(StatusLine, FollowsAClipFromUnreadToAnalysed)
{
    auto& instance = bind({true, false, true});
    const auto source = addSource(memoryAudio({std::vector<float>(2000, 0.5f)}));
    const auto region = addRegion(source, 0.0, 2.0, juce::String("Take 1"));
    instance.addToPlaybackRenderer(region);
    instance.setSelection({region});
    processor->logStateIfChanged();
    // The repeated call checks that an unchanged state stays silent for a bound instance too; four
    // calls in all must give two lines.
    processor->logStateIfChanged();

    analyse(source);
    processor->logStateIfChanged();
    processor->logStateIfChanged();

    const auto lines = statusLines();
    ASSERT_EQ(lines.size(), 2) << lines.joinIntoString("\n");
    // Just the beginning is compared, since the line goes on with more fields. Before the analysis
    // there are no segments to count, which is written as -1, so it can be told from an analysis
    // that found none.
    EXPECT_TRUE(lines[0].startsWith("bound=yes roles=audio window regions=1 selected=1 "
                                    "showing='Take 1' reading playhead=none | access=on "
                                    "analysed=no segments=-1"))
        << lines[0];
    EXPECT_TRUE(lines[1].startsWith("bound=yes roles=audio window regions=1 selected=1 "
                                    "showing='Take 1' analysed segments=1 playhead=none | "
                                    "access=on analysed=yes segments=1"))
        << lines[1];
    EXPECT_TRUE(lines[1].endsWith(" | audio blocks=none yet playing=no")) << lines[1];

    arahost::Transport transport(*processor, {1000.0, 100, false});
    transport.prepare();
    transport.setPlaying(true);
    transport.render(200);
    // Starting playback must show in the next line, and in one line only, which makes three.
    processor->logStateIfChanged();
    const auto playing = statusLines();
    ASSERT_EQ(playing.size(), 3);
    EXPECT_TRUE(playing[2].endsWith(" | audio blocks=arriving playing=yes")) << playing[2];
    transport.release();
}

// Written four times a second: the renderers only try a clip's data lock, and the status line
// must not take it.
TEST_F(StatusLine, LeavesTheClipsDataLockAlone)
{
    auto& instance = bind({true, false, true});
    const auto source = addSource(memoryAudio({std::vector<float>(2000, 0.5f)}));
    const auto region = addRegion(source, 0.0, 2.0, juce::String("Take 1"));
    instance.addToPlaybackRenderer(region);
    analyse(source);
    // Called once with the lock free, so that the call under the lock finds the clip already
    // analysed and known.
    processor->logStateIfChanged();

    vorntest::LockHolder holder(plugIn(source)->dataLock);
    processor->logStateIfChanged();
    EXPECT_FALSE(holder.release()) << "the status line waited for the clip's data lock";
    // Makes sure the line really had the analysis to report; one that never looked at the clip
    // would leave the lock alone as well.
    EXPECT_TRUE(statusLines().joinIntoString("\n").contains("analysed=yes"));
}

} // namespace
