#include "common/VornDefaults.h"
#include "processor/PluginProcessor.h"
#include "tests/support/SameControls.h"
#include "tests/support/SettingsFixture.h"

namespace
{

using Defaults = vorntest::SettingsFixture;
using Theme = vorntest::SettingsFixture;

using vorntest::sameControls;

TEST_F(Defaults, MissingFileGivesTheUsualControls)
{
    EXPECT_TRUE(sameControls(vorndefaults::load(), vorn::Controls{}));
}

TEST_F(Defaults, SavedControlsComeBackUnclampedAndTrimmingStaysOn)
{
    vorn::Controls c;
    c.thresholdDb = -120.0f;
    c.preRollMs = 0.0f;
    c.tailMs = 999.0f;
    c.gapMs = 20.5f;
    c.fadeMs = 1.5f;
    c.allSilences = true;
    c.trimOn = false;
    c.slices = true;
    vorndefaults::save(c);

    auto expected = c;
    expected.trimOn = true;
    EXPECT_TRUE(sameControls(vorndefaults::load(), expected));

    const auto file = configFolder().getChildFile("Pelwick/Vorn.settings");
    ASSERT_TRUE(file.existsAsFile());
    const auto xml = juce::parseXML(file);
    ASSERT_NE(xml, nullptr);
    juce::StringArray keys;
    for (auto* e : xml->getChildIterator())
        keys.add(e->getStringAttribute("name"));
    keys.sort(false);
    EXPECT_EQ(keys,
              juce::StringArray({"all", "fade", "gap", "preRoll", "slices", "tail", "threshold"}));
}

TEST_F(Defaults, WindowSizeKeys)
{
    vorndefaults::saveSize({900, 700});
    const auto file = configFolder().getChildFile("Pelwick/Vorn.settings");
    juce::PropertiesFile settings(file, vorndefaults::options());
    EXPECT_EQ(settings.getIntValue("windowWidth"), 900);
    EXPECT_EQ(settings.getIntValue("windowHeight"), 700);
    // The size leaves the controls alone.
    EXPECT_TRUE(sameControls(vorndefaults::load(), vorn::Controls{}));
}

// The editor reads the size back through the same options the file was written with, so both
// find the file under $XDG_CONFIG_HOME.
TEST_F(Defaults, SavedWindowSizeIsTheOneReadBack)
{
    const juce::Point<int> fallback{700, 666};
    EXPECT_EQ(vorndefaults::loadSize(fallback), fallback);
    vorndefaults::saveSize({900, 700});
    EXPECT_EQ(vorndefaults::loadSize(fallback), juce::Point<int>(900, 700));
    EXPECT_EQ(vorndefaults::options().getDefaultFile().getFullPathName(),
              configFolder().getChildFile("Pelwick/Vorn.settings").getFullPathName());
}

TEST_F(Theme, FallsBackInFourSteps)
{
    struct Row
    {
        const char* name;
        juce::String instance; // the state tree's "darkMode", empty for none
        juce::String shared;   // Pelwick/Plugins.settings
        juce::String older;    // Olvane/Olvane.settings
        bool dark;
    };
    const std::vector<Row> rows{
        {"nothing anywhere is light", {}, {}, {}, false},
        {"only the older file says dark", {}, {}, "1", true},
        {"the shared file wins over the older one", {}, "0", "1", false},
        {"the shared file says dark", {}, "1", {}, true},
        {"the instance's own choice wins", "0", "1", "1", false},
        {"a restored text 1 is dark", "1", "0", {}, true},
    };
    for (const auto& row : rows)
    {
        configFolder().deleteRecursively();
        if (row.shared.isNotEmpty())
            writeSetting("Pelwick/Plugins.settings", "darkMode", row.shared);
        if (row.older.isNotEmpty())
            writeSetting("Olvane/Olvane.settings", "darkMode", row.older);
        juce::ValueTree state("VORNSTATE");
        if (row.instance.isNotEmpty())
            state.setProperty("darkMode", row.instance, nullptr);
        ThemeState theme(state);
        EXPECT_EQ(theme.isDark(), row.dark) << row.name;
    }
}

TEST_F(Theme, SwitchingIsRememberedForLaterInstancesButNotForSavedProjects)
{
    writeSetting("Olvane/Olvane.settings", "darkMode", "1");
    juce::MemoryBlock lightProject;
    {
        VornProcessor first;
        EXPECT_TRUE(first.isDarkMode()); // from the older file
        first.setDarkMode(false);
        first.getStateInformation(lightProject);
    }
    VornProcessor second;
    EXPECT_FALSE(second.isDarkMode()); // the shared file now says light; the older is not asked
    second.setDarkMode(true);

    VornProcessor third;
    EXPECT_TRUE(third.isDarkMode());
    third.setStateInformation(lightProject.getData(), static_cast<int>(lightProject.getSize()));
    EXPECT_FALSE(third.isDarkMode());

    // The older file is read, never written.
    EXPECT_EQ(juce::parseXML(configFolder().getChildFile("Olvane/Olvane.settings"))
                  ->getChildByAttribute("name", "darkMode")
                  ->getStringAttribute("val"),
              "1");
}

} // namespace
