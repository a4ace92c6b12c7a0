/*
 * Checks the log writer through the file it leaves on disk: a test writes messages, reads the
 * whole log back and matches it against a pattern of stamp, message and CR LF. The fixture deletes
 * the log before each test, so the text read back holds just that test's lines.
 */
#include "common/VornLog.h"
#include "platform/UserFolders.h"

#include <gtest/gtest.h>

#include <regex>
#include <thread>

namespace
{

juce::String readLog()
{
    return vornplatform::logFile().loadFileAsString();
}

// Hours run from 0 to 23 unpadded: "9:05:03" followed by two spaces matches, "09:05:03" does not.
const char* const stamp = "([0-9]|1[0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]  ";

// The match must span the whole text, so a stray line before or after fails it. The message is
// spliced in as a regular expression, so special characters in it would need escaping.
bool isOneLine(const juce::String& text, const std::string& message)
{
    return std::regex_match(text.toStdString(), std::regex(stamp + message + "\r\n"));
}

class VornLog : public ::testing::Test
{
protected:
    void SetUp() override { vornplatform::logFile().deleteFile(); }
};

TEST_F(VornLog, LivesInTheXdgStateFolder)
{
    const auto state = juce::SystemStats::getEnvironmentVariable("XDG_STATE_HOME", {});
    EXPECT_EQ(vornplatform::logFile(), juce::File(state).getChildFile("Vorn/vorn.log"));

    const juce::String previous = state;
    unsetenv("XDG_STATE_HOME");
    // A failed EXPECT does not leave the test, so the variable is still restored below for the
    // tests that follow.
    EXPECT_EQ(vornplatform::logFile(), juce::File::getSpecialLocation(juce::File::userHomeDirectory)
                                           .getChildFile(".local/state/Vorn/vorn.log"));
    setenv("XDG_STATE_HOME", previous.toRawUTF8(), 1);
}

TEST_F(VornLog, LineIsStampTwoSpacesMessageCrLf)
{
    vornlog::write("hello there");
    EXPECT_TRUE(isOneLine(readLog(), "hello there")) << readLog();
}

TEST_F(VornLog, TimeStampHasNoLeadingZeroOnTheHour)
{
    const std::vector<std::pair<juce::Time, juce::String>> table{
        {juce::Time(2026, 0, 1, 0, 7, 9, 0, true), "0:07:09"},
        {juce::Time(2026, 0, 1, 9, 5, 3, 0, true), "9:05:03"},
        {juce::Time(2026, 0, 1, 14, 5, 3, 0, true), "14:05:03"},
        {juce::Time(2026, 0, 1, 23, 59, 59, 0, true), "23:59:59"},
    };
    for (const auto& [time, expected] : table)
        EXPECT_EQ(vornlog::timeStamp(time), expected);
}

TEST_F(VornLog, LineFeedsInAMessageBecomeCrLfAndOnlyTheFirstLineIsStamped)
{
    // Mixes a bare LF with a CR LF: the first gains a CR, the second must not get another.
    vornlog::write("first\nsecond\r\nthird");
    EXPECT_TRUE(isOneLine(readLog(), "first\r\nsecond\r\nthird")) << readLog();
}

TEST_F(VornLog, RestartsOnlyWhenLargerThanTheLimit)
{
    const auto file = vornplatform::logFile();
    for (const juce::int64 size : {vornlog::maxBytes, vornlog::maxBytes + 1})
    {
        file.getParentDirectory().createDirectory();
        const juce::MemoryBlock filler(static_cast<size_t>(size), true);
        file.replaceWithData(filler.getData(), filler.getSize());
        vornlog::write("next");

        juce::MemoryBlock after;
        file.loadFileAsData(after);
        const bool restarted = size > vornlog::maxBytes;
        const auto kept = restarted ? 0 : static_cast<size_t>(size);
        // Stops here if the log shrank, because the unsigned subtraction below would wrap.
        ASSERT_GE(after.getSize(), kept) << size;
        EXPECT_TRUE(
            isOneLine(juce::String::fromUTF8(static_cast<const char*>(after.getData()) + kept,
                                             static_cast<int>(after.getSize() - kept)),
                      "next"))
            << size;
    }
}

TEST_F(VornLog, ThreadsWritingAtOnceProduceWholeLines)
{
    const int perThread = 200;
    auto writer = [](const char* word)
    {
        for (int i = 0; i < perThread; ++i)
            vornlog::write(juce::String(word) + " " + juce::String(i) + " end");
    };
    std::thread a(writer, "alpha"), b(writer, "beta");
    a.join();
    b.join();

    juce::StringArray lines;
    // Splitting at LF leaves the CR on each line, which the pattern expects.
    lines.addTokens(readLog(), "\n", {});
    lines.removeEmptyStrings();
    ASSERT_EQ(lines.size(), 2 * perThread);
    const std::regex whole("[0-9]{1,2}:[0-9]{2}:[0-9]{2}  (alpha|beta) [0-9]+ end\r");
    for (const auto& line : lines)
        EXPECT_TRUE(std::regex_match(line.toStdString(), whole)) << line;
}

} // namespace
