/*
 * Checks how stored defaults, window size and light or dark theme are read back from settings
 * files under the fixture's config folder. The tests plant raw values with writeSetting or save
 * through vorndefaults, then load again and compare. Defaults and Theme are two names for one
 * fixture class, so both suites work on the same kind of folder and differ only in the name
 * reported. The theme tests also go through ThemeState and VornProcessor, where a choice held in
 * the instance's state comes before what the files say.
 */
#include "common/VornDefaults.h"
#include "processor/PluginProcessor.h"
#include "tests/support/SameControls.h"
#include "tests/support/SettingsFixture.h"
#include "tests/support/StoredControlCases.h"

namespace
{

using Defaults = vorntest::SettingsFixture;
using Theme = vorntest::SettingsFixture;

using vorntest::sameControls;

TEST_F(Defaults, MissingFileGivesTheUsualControls)
{
    EXPECT_TRUE(sameControls(vorndefaults::load(), vorn::Controls{}));
}

// Nine of the ten controls set here go through the file. trimOn has no key of its own, so the
// false saved here is lost and loading gives true.
TEST_F(Defaults, SavedControlsComeBackAndTrimmingStaysOn)
{
    vorn::Controls c;
    // Values with fractions, such as -69.9 and 20.5, would show a field that was rounded to a
    // whole number on its way through the text.
    c.thresholdDb = -69.9f;
    c.preRollMs = 0.0f;
    c.tailMs = 999.0f;
    c.gapMs = 20.5f;
    c.fadeMs = 1.5f;
    c.allSilences = true;
    c.trimOn = false;
    c.slices = true;
    c.depthDb = -12.5f;
    c.roomTone = true;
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
    // Sorting makes the comparison independent of the order in the file. A newly stored control
    // needs its key added to the list below at its sorted place.
    keys.sort(false);
    EXPECT_EQ(keys, juce::StringArray({"all", "depth", "fade", "gap", "preRoll", "roomTone",
                                       "slices", "tail", "threshold"}));
}

// The file is anyone's to edit, and older versions saved what they were given.
TEST_F(Defaults, StoredControlsComeBackLimitedToTheirRanges)
{
    for (const auto& c : vorntest::storedControlCases())
    {
        // Starting each case from an empty folder keeps a key written for the case before from
        // affecting this one.
        configFolder().deleteRecursively();
        writeSetting("Pelwick/Vorn.settings", c.key, c.text());
        // The field is a pointer to a member of Controls, so each case names the one control its
        // key must end up in.
        EXPECT_EQ(vorndefaults::load().*(c.field), c.expected) << c.name << ": " << c.text();
    }
}

// The framework's number reader overflows on a long exponent; these read as the usual default.
TEST_F(Defaults, NumbersTooLongToBeFiniteReadAsTheUsualDefaults)
{
    const juce::String longExponent = "9999999999999999999999e9999999999";
    writeSetting("Pelwick/Vorn.settings", "threshold", longExponent);
    EXPECT_EQ(vorndefaults::load().thresholdDb, -45.0f);
    // The same overflow with a minus sign: the result must be the default of 150, not a value
    // limited from minus infinity.
    writeSetting("Pelwick/Vorn.settings", "tail", "-1e9999999999");
    EXPECT_EQ(vorndefaults::load().tailMs, 150.0f);

    // The file that stopped a fuzz run, in the framework's binary form.
    juce::MemoryOutputStream binary;
    // The binary form is a four-byte mark, the number of pairs, then each key and value as
    // zero-terminated text.
    binary.write("PROP", 4);
    const std::vector<std::pair<const char*, juce::String>> values{{"threshold", longExponent},
                                                                   {"preRoll", "10.0"},
                                                                   {"tail", "150.0"},
                                                                   {"gap", "200.0"},
                                                                   {"fade", "5.0"},
                                                                   {"all", "0"},
                                                                   {"slices", "1"},
                                                                   {"windowWidth", "720"},
                                                                   {"windowHeight", "480"}};
    // The count must match the pairs written after it, nine here, since the reader takes it as the
    // number of pairs to read.
    binary.writeInt(static_cast<int>(values.size()));
    for (const auto& [key, value] : values)
    {
        binary.writeString(key);
        binary.writeString(value);
    }
    ASSERT_TRUE(configFolder()
                    .getChildFile("Pelwick/Vorn.settings")
                    .replaceWithData(binary.getData(), binary.getDataSize()));
    // The bad threshold falls back alone: slices, stored further on in the same file, is still
    // read as 1. Depth and room tone have no key among the nine, so they keep their defaults.
    const auto loaded = vorndefaults::load();
    EXPECT_EQ(loaded.thresholdDb, -45.0f);
    EXPECT_TRUE(loaded.slices);
    EXPECT_EQ(loaded.depthDb, vorn::Controls{}.depthDb) << "a file from before depth: silence";
    EXPECT_FALSE(loaded.roomTone) << "a file from before room tone: silence";
}

// Every yes-or-no setting of the three settings files and the state block, through one reader.
TEST_F(Theme, FlagsFromOutsideAreReadSafely)
{
    const std::vector<std::pair<juce::String, bool>> texts{
        {"1", true},
        {"0", false},
        {"-2147483648", true}, // the framework's reader negates it past the largest int
        {"9999999999999999999999e9999999999", false}, // not a number a double can hold
    };
    // An empty text leaves the property out altogether, which sends ThemeState on to the files.
    // Otherwise the flag is set as text, so it is parsed like the ones in the files.
    const auto themeWith = [](const juce::String& instance)
    {
        juce::ValueTree state("VORNSTATE");
        if (instance.isNotEmpty())
            state.setProperty("darkMode", instance, nullptr);
        return ThemeState(state).isDark();
    };
    for (const auto& [text, expected] : texts)
    {
        // The shared file left by the previous text would hide the older one, so it has to go
        // before the older file is tested below.
        configFolder().deleteRecursively();
        writeSetting("Pelwick/Vorn.settings", "all", text);
        EXPECT_EQ(vorndefaults::load().allSilences, expected) << "all " << text;
        writeSetting("Pelwick/Vorn.settings", "slices", text);
        EXPECT_EQ(vorndefaults::load().slices, expected) << "slices " << text;

        writeSetting("Olvane/Olvane.settings", "darkMode", text);
        EXPECT_EQ(themeWith({}), expected) << "older file " << text;
        writeSetting("Pelwick/Plugins.settings", "darkMode", text);
        EXPECT_EQ(themeWith({}), expected) << "shared file " << text;
        // The shared file now says the opposite, so the right answer can only come from the state.
        // For -2147483648, expected dark, the shared file holds 0.
        writeSetting("Pelwick/Plugins.settings", "darkMode", expected ? "0" : "1");
        EXPECT_EQ(themeWith(text), expected) << "state " << text;
    }
}

TEST_F(Defaults, WindowSizeKeys)
{
    vorndefaults::saveSize({900, 700});
    const auto file = configFolder().getChildFile("Pelwick/Vorn.settings");
    // Reading through a separate PropertiesFile pins the key names themselves, which a save and
    // load through vorndefaults would not notice changing.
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
    // Both sides differ from the size saved below, so a width or height that was not read back
    // would show.
    const juce::Point<int> fallback{700, 666};
    EXPECT_EQ(vorndefaults::loadSize(fallback), fallback);
    vorndefaults::saveSize({900, 700});
    EXPECT_EQ(vorndefaults::loadSize(fallback), juce::Point<int>(900, 700));
    EXPECT_EQ(vorndefaults::options().getDefaultFile().getFullPathName(),
              configFolder().getChildFile("Pelwick/Vorn.settings").getFullPathName());
}

TEST_F(Theme, FallsBackInFourSteps)
{
    // An empty text means that the place is left unwritten, which is different from "0", a stored
    // choice of light that ends the search.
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
        // A file left from the row before would count as a choice in a row that has none.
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

// Switching writes the shared file as well as the instance's own state. Later instances therefore
// start with the last choice made, while a restored project brings back the one it was saved with.
TEST_F(Theme, SwitchingIsRememberedForLaterInstancesButNotForSavedProjects)
{
    writeSetting("Olvane/Olvane.settings", "darkMode", "1");
    juce::MemoryBlock lightProject;
    {
        VornProcessor first;
        EXPECT_TRUE(first.isDarkMode()); // from the older file
        first.setDarkMode(false);
        // Saved after the switch, so the block holds light as this instance's own choice.
        first.getStateInformation(lightProject);
    }
    VornProcessor second;
    EXPECT_FALSE(second.isDarkMode()); // the shared file now says light; the older is not asked
    second.setDarkMode(true);

    // Starts dark because the second instance switched the shared file to dark. Restoring the
    // first one's state then turns it light, though the shared file was not switched back.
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
