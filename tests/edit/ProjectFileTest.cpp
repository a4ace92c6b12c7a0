/*
 * Checks that a project survives being written, moved, altered and interrupted. Both writeProject
 * and readProject return an empty string on success and otherwise the reason, which the tests
 * match by a fragment. Projects are built in memory by projectOf and compared field by field by
 * expectSame. The last test needs a POSIX system, as it forks a process and kills it in the middle
 * of saving.
 */
#include "app/zr-tarrow/edit/ProjectFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace vorntest
{
namespace
{

// Builds a project whose clips differ in path, start, id and archive size (40 bytes, then 41, and
// so on), so clips that were swapped or dropped show up in a comparison. The fill byte tells apart
// two projects with state of the same size.
zrtarrow::Project projectOf(int clips, size_t stateBytes, char fill)
{
    zrtarrow::Project project;
    for (int i = 0; i < clips; ++i)
    {
        zrtarrow::ProjectClip clip;
        clip.file = juce::File("/recordings/take " + juce::String(i) + ".wav");
        clip.start = 48000LL * i;
        clip.id = "clip-" + juce::String(i);
        clip.archive = juce::MemoryBlock(static_cast<size_t>(40 + i), true);
        project.clips.push_back(clip);
    }
    project.plugInState.setSize(stateBytes);
    project.plugInState.fillWith(static_cast<juce::uint8>(fill));
    return project;
}

void expectSame(const zrtarrow::Project& a, const zrtarrow::Project& b)
{
    // A failed assertion returns from this helper only, which keeps the loop below from indexing
    // past the shorter list; the calling test carries on.
    ASSERT_EQ(a.clips.size(), b.clips.size());
    for (size_t i = 0; i < a.clips.size(); ++i)
    {
        EXPECT_EQ(a.clips[i].file, b.clips[i].file);
        EXPECT_EQ(a.clips[i].start, b.clips[i].start);
        EXPECT_EQ(a.clips[i].id, b.clips[i].id);
        EXPECT_EQ(a.clips[i].archive, b.clips[i].archive);
        // Only b is checked for damage, because it is the project that was read back.
        EXPECT_FALSE(b.clips[i].archiveDamaged);
    }
    EXPECT_EQ(a.plugInState, b.plugInState);
}

TEST(ProjectFile, ReadsBackWhatItWrote)
{
    const juce::TemporaryFile file(".zrtarrow");
    const auto written = projectOf(3, 100, 'x');
    ASSERT_EQ(zrtarrow::writeProject(file.getFile(), written), "");
    zrtarrow::Project read;
    ASSERT_EQ(zrtarrow::readProject(file.getFile(), read), "");
    expectSame(written, read);
}

TEST(ProjectFile, RecordingsMovedWithTheProjectAreFoundBesideIt)
{
    const juce::TemporaryFile folder;
    const auto old = folder.getFile().getChildFile("old");
    const auto moved = folder.getFile().getChildFile("moved");
    old.getChildFile("takes").createDirectory();
    zrtarrow::Project project;
    project.clips.push_back({old.getChildFile("takes/a.wav"), 0, "clip-a", {}, false});
    ASSERT_EQ(zrtarrow::writeProject(old.getChildFile("p.zrtarrow"), project), "");
    ASSERT_TRUE(old.moveFileTo(moved));
    // The recording was never created in the old folder, so it is put here after the move. The
    // path stored at saving now leads nowhere, and only the place relative to the project file
    // still fits.
    ASSERT_TRUE(moved.getChildFile("takes/a.wav").replaceWithText("stands in for audio"));

    zrtarrow::Project read;
    ASSERT_EQ(zrtarrow::readProject(moved.getChildFile("p.zrtarrow"), read), "");
    EXPECT_EQ(read.clips.at(0).file, moved.getChildFile("takes/a.wav"));
}

// Text the framework's readers would run off the end of, overflow on or never return from is
// refused as damaged; a start no timeline holds is read as the track's start.
TEST(ProjectFile, TextTheFrameworkCannotTakeIsRefusedOrLimited)
{
    const juce::TemporaryFile file(".zrtarrow");
    ASSERT_EQ(zrtarrow::writeProject(file.getFile(), projectOf(1, 10, 'x')), "");
    const auto text = file.getFile().loadFileAsString();
    // Forty digits are far more than a 64-bit integer holds, which takes at most 19 or 20.
    const auto longDigits = juce::String::repeatedString("9", 40);
    const struct
    {
        const char* name;
        juce::String contents;
        const char* says; // in the refusal; empty when it opens
        // The expected limit, 2 to the power 53, is the point up to which a double holds every
        // whole number exactly.
        long long start;  // of the clip, when it opens
    } cases[] = {
        {"a character reference cut at the end",
         text.upToLastOccurrenceOf("id=", true, false) + "\"&#x", "is damaged", 0},
        {"a processing instruction inside", text.replace("<Clip", "<?x?><Clip"), "is damaged", 0},
        {"a version of long digits",
         text.replace("version=\"1\"", "version=\"" + longDigits + "\""), "later version", 0},
        {"a version with a long exponent",
         text.replace("version=\"1\"", "version=\"1e" + longDigits + "\""), "is damaged", 0},
        {"a start of long digits", text.replace("start=\"0\"", "start=\"" + longDigits + "\""), "",
         1LL << 53},
        {"a start before the track", text.replace("start=\"0\"", "start=\"-5\""), "", 0},
        {"a start that is not a number", text.replace("start=\"0\"", "start=\"soon\""), "", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A replacement that matches nothing returns the text unchanged. Without this check such a
        // case would test the intact project.
        ASSERT_NE(c.contents, text);
        ASSERT_TRUE(file.getFile().replaceWithText(c.contents));
        zrtarrow::Project read;
        const auto error = zrtarrow::readProject(file.getFile(), read);
        if (juce::String(c.says).isNotEmpty())
        {
            EXPECT_TRUE(error.contains(c.says)) << error;
            continue;
        }
        ASSERT_EQ(error, "");
        EXPECT_EQ(read.clips.at(0).start, c.start);
    }
}

// A project written over and over by a child that is killed at a random moment: whatever is
// on disk afterwards is one of the complete projects, never a mixture or a fragment.
TEST(ProjectFile, AKillDuringSaveLeavesTheEarlierProject)
{
    const juce::TemporaryFile folder;
    folder.getFile().createDirectory();
    const auto file = folder.getFile().getChildFile("p.zrtarrow");
    // Three megabytes of state make a save last long enough for a kill to land inside it. The clip
    // counts, 50 and 60, tell afterwards which project is on disk.
    const auto first = projectOf(50, 3 << 20, 'a');
    const auto second = projectOf(60, 3 << 20, 'b');
    ASSERT_EQ(zrtarrow::writeProject(file, first), "");

    // The fixed seed repeats the same delays on each run, though where a kill lands still depends
    // on how the processes are scheduled.
    juce::Random random(15);
    for (int round = 0; round < 6; ++round)
    {
        const auto child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            // The loop has no exit, so the child cannot fall through into the test code below;
            // only the signal ends it.
            for (int i = 0;; ++i)
                zrtarrow::writeProject(file, i % 2 == 0 ? second : first);
        }
        // Between 20 and just under 220 ms, in microseconds.
        usleep(static_cast<useconds_t>(20000 + random.nextInt(200000)));
        kill(child, SIGKILL);
        int status = 0;
        // Waiting reaps the child and makes sure it has stopped writing before the file is read.
        waitpid(child, &status, 0);

        zrtarrow::Project read;
        ASSERT_EQ(zrtarrow::readProject(file, read), "") << "round " << round;
        // A count that is neither 50 nor 60 is compared with the second project and fails there on
        // the number of clips.
        expectSame(read.clips.size() == first.clips.size() ? first : second, read);
    }
}

} // namespace
} // namespace vorntest
