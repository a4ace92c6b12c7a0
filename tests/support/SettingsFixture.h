#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace vorntest
{

// Every test starts without settings files (the test main points XDG_CONFIG_HOME at a temporary
// folder).
class SettingsFixture : public ::testing::Test
{
protected:
    void SetUp() override { configFolder().deleteRecursively(); }

    static juce::File configFolder()
    {
        return juce::File(juce::SystemStats::getEnvironmentVariable("XDG_CONFIG_HOME", {}));
    }

    // Writes a settings file in the framework's XML form, as another version might have left it.
    static void writeSetting(const juce::String& relativePath, const juce::String& key,
                             const juce::String& value)
    {
        juce::XmlElement root("PROPERTIES");
        auto* e = root.createNewChildElement("VALUE");
        e->setAttribute("name", key);
        e->setAttribute("val", value);
        const auto file = configFolder().getChildFile(relativePath);
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE(root.writeTo(file));
    }
};

} // namespace vorntest
