/*
 * Checks a help switch that lives in a settings file on disk, and what depends on it: the button,
 * the tooltip window and the audit that prints help texts to standard output. The tests share that
 * file and the cached flag in front of it, so a test that relies on a state sets it first. Clock
 * values are passed in to age the cache without waiting, and the file is also read and written
 * directly to tell disk from cache.
 */
#include "family/FamilyPalette.h"
#include "family/HelpButton.h"
#include "family/HelpSetting.h"
#include "family/HelpTooltipWindow.h"
#include "family/SettingsFile.h"
#include "family/TooltipAudit.h"
#include "tests/family/KitTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <typeinfo>

using kittest::pixelIs;

namespace
{

juce::File helpFile()
{
    return family::sharedSettingsOptions().getDefaultFile();
}

// What another editor or plug-in instance would do: write the file behind this one's back.
void writeHelpElsewhere(bool on)
{
    juce::PropertiesFile file(family::sharedSettingsOptions());
    file.setValue("help", on);
    file.saveIfNeeded();
}

bool helpInFile()
{
    // Opens the file anew, past the cache. A missing key reads as true, so a false result proves
    // that the value was written.
    return juce::PropertiesFile(family::sharedSettingsOptions()).getBoolValue("help", true);
}

// A clock for the help cache far from whatever the previous test read it at.
juce::uint32 freshClock()
{
    // Static, so the time grows by 100000 ms per call across tests: 1100000, 1200000 and so on.
    static juce::uint32 next = 1000000;
    next += 100000;
    return next;
}

// Sets a variable, or unsets it for a null value, and puts the former state back at the end of the
// scope. The environment belongs to the whole process, so a leftover would reach later tests.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char* name, const char* value) : variable(name)
    {
        // Copied, because the setenv below may invalidate the text getenv points to.
        if (const auto* old = std::getenv(name))
            previous = old;
        // Tells a variable set to nothing from one not set at all; previous is empty for both.
        hadValue = std::getenv(name) != nullptr;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        if (hadValue)
            setenv(variable, previous.c_str(), 1);
        else
            unsetenv(variable);
    }

private:
    const char* variable;
    std::string previous;
    bool hadValue = false;
};

// The run-time class name as the audit prints it; each compiler spells it its own way.
template <typename T> std::string typeName()
{
    return typeid(T).name();
}

// A class name in the audit's 28-character column.
std::string padded(std::string name)
{
    // The max keeps longer names whole: 10 characters get 18 blanks, while a name of 40 is not cut
    // to 28.
    name.resize(std::max<size_t>(name.size(), 28), ' ');
    return name;
}

} // namespace

TEST(HelpSetting, FileLivesInTheConfigFolderAsXml)
{
    const auto home = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    EXPECT_EQ(helpFile(), home.getChildFile(".config/Pelwick/Plugins.settings"));
    {
        ScopedEnvironment config("XDG_CONFIG_HOME", "/elsewhere/config");
        EXPECT_EQ(helpFile(), juce::File("/elsewhere/config/Pelwick/Plugins.settings"));
    }
    {
        ScopedEnvironment config("XDG_CONFIG_HOME", nullptr);
        EXPECT_EQ(helpFile(), home.getChildFile(".config/Pelwick/Plugins.settings"));
    }

    family::setHelpOn(false, freshClock());
    const auto xml = juce::parseXML(helpFile());
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "PROPERTIES");
    EXPECT_FALSE(helpInFile());
}

TEST(HelpSetting, MissingFileMeansHelpOn)
{
    // Off first, so that the final true can only come from the missing file. The second
    // freshClock() is 100000 ms later and forces a new read.
    family::setHelpOn(false, freshClock());
    ASSERT_TRUE(helpFile().deleteFile());
    EXPECT_TRUE(family::helpOn(freshClock()));
}

// Texts the framework's own reader overflows on, as another program might leave them.
TEST(HelpSetting, TextsFromOutsideAreReadSafely)
{
    const std::vector<std::pair<const char*, bool>> rows{
        {"-2147483648", true},
        {"9999999999999999999999e9999999999", false},
    };
    for (const auto& [text, on] : rows)
    {
        juce::PropertiesFile file(family::sharedSettingsOptions());
        file.setValue("help", text);
        ASSERT_TRUE(file.saveIfNeeded());
        EXPECT_EQ(family::helpOn(freshClock()), on) << text;
    }
}

// Another editor's change shows after half a second at the latest, never sooner: the file is
// read at most twice a second however often the flag is asked.
TEST(HelpSetting, ReadsTheFileAtMostOncePerHalfSecond)
{
    const auto t0 = freshClock();
    family::setHelpOn(true, t0);
    writeHelpElsewhere(false);

    // The flag cached at t0 still holds at an age of exactly 500 ms; at 501 the file is read
    // again.
    EXPECT_TRUE(family::helpOn(t0 + 1));
    EXPECT_TRUE(family::helpOn(t0 + 500));
    EXPECT_FALSE(family::helpOn(t0 + 501));

    writeHelpElsewhere(true);
    // The age now counts from the read at t0 + 501: 499 ms here, still cached, and 501 ms at t0 +
    // 1002.
    EXPECT_FALSE(family::helpOn(t0 + 1000));
    EXPECT_TRUE(family::helpOn(t0 + 1002));
}

TEST(HelpButton, ClickFlipsTheFileAndTheLookAtOnce)
{
    family::setHelpOn(true, juce::Time::getMillisecondCounter());
    family::HelpButton button;
    button.setBounds(0, 0, 30, 30);
    const auto& p = family::FamilyPalette::light();
    EXPECT_TRUE(pixelIs(kittest::paint(button), 9, 15, p.accent));

    // Called directly, so no mouse event or message loop is needed; flag, file and picture must
    // have changed when it returns.
    button.onClick();
    EXPECT_FALSE(family::helpOn());
    EXPECT_FALSE(helpInFile());
    EXPECT_TRUE(pixelIs(kittest::paint(button), 9, 15, juce::Colours::transparentBlack));

    button.onClick();
    EXPECT_TRUE(family::helpOn());
    EXPECT_TRUE(helpInFile());
    EXPECT_TRUE(pixelIs(kittest::paint(button), 9, 15, p.accent));
}

TEST(HelpTooltipWindow, HelpOffSilencesEveryTipButTheHelpButtons)
{
    juce::Component editor;
    family::HelpTooltipWindow tips(&editor);
    juce::Slider slider;
    slider.setTooltip("Threshold");
    family::HelpButton help;

    family::setHelpOn(false, juce::Time::getMillisecondCounter());
    EXPECT_FALSE(family::HelpTooltipWindow::mayShowTipFor(slider));
    EXPECT_TRUE(family::HelpTooltipWindow::mayShowTipFor(help));
    EXPECT_EQ(tips.getTipFor(slider), juce::String());

    family::setHelpOn(true, juce::Time::getMillisecondCounter());
    EXPECT_TRUE(family::HelpTooltipWindow::mayShowTipFor(slider));
}

TEST(HelpTooltipWindow, AuditRunsOnlyWithZrTipsSetEvenToNothing)
{
    juce::Component editor;
    {
        // Set before the window is built, since the timer's state is checked straight after
        // construction.
        ScopedEnvironment tipsVariable("ZR_TIPS", nullptr);
        family::HelpTooltipWindow tips(&editor);
        EXPECT_FALSE(tips.auditor.isTimerRunning());
        EXPECT_FALSE(tips.isVisible());
        EXPECT_EQ(tips.getParentComponent(), &editor);
    }
    ScopedEnvironment tipsVariable("ZR_TIPS", "");
    editor.setSize(700, 666);
    family::HelpTooltipWindow tips(&editor);
    EXPECT_TRUE(tips.auditor.isTimerRunning());
    EXPECT_EQ(tips.auditor.getTimerInterval(), 120);

    ::testing::internal::CaptureStdout();
    // Calling the timer by hand avoids a wait in a message loop. The editor has no control to
    // list, so the header is the whole output, and the timer must stop after this one run.
    tips.auditor.timerCallback();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "--- help text audit of " + typeName<juce::Component>() + " (700x666)\n");
    EXPECT_FALSE(tips.auditor.isTimerRunning());
}

TEST(HelpTooltipWindow, AuditOfADeletedTargetPrintsNothing)
{
    auto editor = std::make_unique<juce::Component>();
    family::HelpTooltipWindow::Auditor auditor;
    auditor.target = editor.get();
    // The target dies before the auditor does; the callback has to notice and leave out even the
    // header.
    editor.reset();

    ::testing::internal::CaptureStdout();
    auditor.timerCallback();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST(TooltipAudit, ListsVisibleControlsWithTheirHelpText)
{
    juce::Component editor;
    editor.setSize(400, 300);

    juce::Slider threshold(juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight);
    threshold.setBounds(10, 20, 200, 30);
    threshold.setTooltip("Threshold: how loud a sound must be to be kept.");
    editor.addAndMakeVisible(threshold);

    // A plain container gets no row, but its button is listed one level deeper: indented by two
    // blanks and placed relative to the panel, at 5, 6 rather than 5, 106.
    juce::Component panel;
    panel.setBounds(0, 100, 400, 100);
    editor.addAndMakeVisible(panel);
    juce::TextButton fit("Fit");
    fit.setBounds(5, 6, 40, 20);
    panel.addAndMakeVisible(fit);

    juce::TextButton hidden("Hidden");
    hidden.setBounds(0, 0, 50, 20);
    hidden.setTooltip("never listed");
    editor.addChildComponent(hidden);
    juce::Component tiny;
    // At 3 pixels wide, neither this component nor the button inside it may give a row.
    tiny.setBounds(300, 0, 3, 50);
    editor.addAndMakeVisible(tiny);
    juce::TextButton insideTiny("Inside");
    insideTiny.setBounds(0, 0, 3, 10);
    tiny.addAndMakeVisible(insideTiny);

    ::testing::internal::CaptureStdout();
    family::auditTooltips(editor, 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              padded(typeName<juce::Slider>()) +
                  "   10,  20  200x30  []  Threshold: how loud a sound must be to be kept.\n" +
                  "  " + padded(typeName<juce::TextButton>()) +
                  "    5,   6  40x20  [Fit]  NO HELP TEXT\n");
}
