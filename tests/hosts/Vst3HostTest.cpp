// Loads the built VST3 through JUCE's own VST3 hosting, the way a Linux host would, and checks
// what any host relies on: audio through untouched, the bypass parameter, the state block.
#include "tests/hosts/Vst3Loading.h"
#include "tests/support/TempHome.h"

#include <random>

namespace
{

using vorntest::layoutOf;
using vorntest::loadPlugin;

TEST(Vst3Host, FindsThePluginAndItsBypassParameter)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile(types, VORN_VST3_BUNDLE);
    ASSERT_EQ(types.size(), 1);
    EXPECT_EQ(types[0]->name, "ZR Tarrow");
    EXPECT_EQ(types[0]->manufacturerName, "Orrel Audio");
    EXPECT_FALSE(types[0]->isInstrument);

    auto plugin = loadPlugin(48000.0, 512);
    ASSERT_NE(plugin, nullptr);
    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE(bypass, nullptr);
    EXPECT_EQ(bypass->getName(100), "Bypass");
    EXPECT_EQ(bypass->getValue(), 0.0f);
}

// Offline, in uneven blocks, mono and stereo, bypassed through the host or not: bit for bit.
TEST(Vst3Host, PassesAudioThroughBitForBit)
{
    std::mt19937 random(77);
    std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
    const int maxBlock = 1024;

    for (const auto& set : {juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo()})
        for (const bool bypassed : {false, true})
        {
            auto plugin = loadPlugin(44100.0, maxBlock);
            ASSERT_NE(plugin, nullptr);
            ASSERT_TRUE(plugin->setBusesLayout(layoutOf(set)));
            plugin->setNonRealtime(true);
            plugin->prepareToPlay(44100.0, maxBlock);
            plugin->getBypassParameter()->setValueNotifyingHost(bypassed ? 1.0f : 0.0f);

            const int channels = set.size();
            juce::MidiBuffer midi;
            for (const int n : {1, 17, 1024, 480, 3, 999, 64})
            {
                juce::AudioBuffer<float> buffer(channels, n);
                for (int c = 0; c < channels; ++c)
                    for (int i = 0; i < n; ++i)
                        buffer.setSample(c, i, sample(random));
                const juce::AudioBuffer<float> original(buffer);
                plugin->processBlock(buffer, midi);
                for (int c = 0; c < channels; ++c)
                    ASSERT_EQ(0, std::memcmp(buffer.getReadPointer(c), original.getReadPointer(c),
                                             sizeof(float) * static_cast<size_t>(n)))
                        << set.getDescription() << ", bypassed " << bypassed << ", block " << n;
            }
            EXPECT_EQ(plugin->getBypassParameter()->getValue(), bypassed ? 1.0f : 0.0f);
            plugin->releaseResources();
        }
}

TEST(Vst3Host, StateReadsBackByteIdentical)
{
    auto first = loadPlugin(48000.0, 512);
    ASSERT_NE(first, nullptr);
    juce::MemoryBlock saved;
    first->getStateInformation(saved);
    ASSERT_GT(saved.getSize(), 0u);

    auto second = loadPlugin(48000.0, 512);
    ASSERT_NE(second, nullptr);
    second->setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
    juce::MemoryBlock again;
    second->getStateInformation(again);
    EXPECT_EQ(saved, again);
}

// Ardour sets the bypass it saved in its session, restores the block, then reads every parameter
// back from the plug-in; the framework's hosting does the same.
TEST(Vst3Host, BypassComesBackWithTheState)
{
    for (const bool bypassed : {true, false})
    {
        auto first = loadPlugin(48000.0, 512);
        ASSERT_NE(first, nullptr);
        first->getBypassParameter()->setValueNotifyingHost(bypassed ? 1.0f : 0.0f);
        juce::MemoryBlock saved;
        first->getStateInformation(saved);

        auto second = loadPlugin(48000.0, 512);
        ASSERT_NE(second, nullptr);
        second->getBypassParameter()->setValueNotifyingHost(bypassed ? 0.0f : 1.0f);
        second->setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
        EXPECT_EQ(second->getBypassParameter()->getValue(), bypassed ? 1.0f : 0.0f)
            << "saved bypassed " << bypassed;
    }
}

// The plug-in's own editor, built inside the module when the host asks for its view: the host's
// window takes the editor's size, and closing it leaves that size in the plug-in's settings.
TEST(Vst3Host, OpensThePluginsEditor)
{
    const auto settings =
        juce::File(juce::SystemStats::getEnvironmentVariable("XDG_CONFIG_HOME", {}))
            .getChildFile("Pelwick/Vorn.settings");
    settings.deleteFile();

    auto plugin = loadPlugin(48000.0, 512);
    ASSERT_NE(plugin, nullptr);
    ASSERT_TRUE(plugin->hasEditor());
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor(plugin->createEditorIfNeeded());
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->getWidth(), 700);
        EXPECT_EQ(editor->getHeight(), 666);
        const auto image = editor->createComponentSnapshot(editor->getLocalBounds());
        EXPECT_EQ(image.getBounds(), juce::Rectangle<int>(0, 0, 700, 666));
    }
    const auto xml = juce::parseXML(settings);
    ASSERT_NE(xml, nullptr) << "the editor saves its size as it closes";
    juce::StringPairArray saved;
    for (auto* e : xml->getChildIterator())
        saved.set(e->getStringAttribute("name"), e->getStringAttribute("val"));
    EXPECT_EQ(saved["windowWidth"], "700");
    EXPECT_EQ(saved["windowHeight"], "666");
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    vorntest::TempHome home;
    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
