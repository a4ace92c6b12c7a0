#include "processor/PluginProcessor.h"
#include "tests/support/SettingsFixture.h"

#include <tuple>

namespace
{

using StateChunk = vorntest::SettingsFixture;

juce::MemoryBlock stateOf(VornProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation(block);
    return block;
}

// The framework's wrapping: magic "VC2!", the text's length, the text, a zero byte.
juce::MemoryBlock wrapBytes(const std::string& text, int lengthField = -1)
{
    juce::MemoryOutputStream out;
    out.writeInt(0x21324356);
    out.writeInt(lengthField >= 0 ? lengthField : static_cast<int>(text.size()));
    out.write(text.data(), text.size());
    out.writeByte(0);
    return out.getMemoryBlock();
}

juce::MemoryBlock wrap(const juce::String& xmlText, int lengthField = -1)
{
    return wrapBytes(xmlText.toStdString(), lengthField);
}

const juce::String declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";

void restore(VornProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
}

TEST_F(StateChunk, FreshAndDarkInstancesSaveExactlyTheseBytes)
{
    VornProcessor p;
    EXPECT_EQ(stateOf(p), wrap(declaration + "<VORNSTATE bypass=\"0\"/>"));
    p.setDarkMode(true);
    p.setBypassed(true);
    EXPECT_EQ(stateOf(p), wrap(declaration + "<VORNSTATE darkMode=\"1\" bypass=\"1\"/>"));
}

TEST_F(StateChunk, RoundTripBetweenFreshInstancesChangesNothing)
{
    VornProcessor a, b;
    const auto saved = stateOf(a);
    restore(b, saved);
    EXPECT_EQ(stateOf(b), saved);
    EXPECT_FALSE(b.isDarkMode());
}

TEST_F(StateChunk, MalformedBlocksAreIgnored)
{
    const auto darkBlock = wrap(declaration + "<VORNSTATE darkMode=\"1\"/>");
    const std::vector<std::pair<const char*, juce::MemoryBlock>> rows{
        {"eight bytes", juce::MemoryBlock(darkBlock.getData(), 8)},
        {"wrong magic",
         [&]
         {
             auto b = darkBlock;
             static_cast<char*>(b.getData())[0] = 'X';
             return b;
         }()},
        {"zero length", wrap(declaration + "<VORNSTATE/>", 0)},
        {"not XML", wrap("this is not xml")},
        {"another element", wrap(declaration + "<OTHERSTATE/>")},
        {"empty", juce::MemoryBlock()},
        // The framework's parser would run off the end of the text.
        {"text cut inside a letter",
         wrap(declaration + juce::String::fromUTF8("<VORNSTATE n=\"\xc3\xa9\"/>"),
              static_cast<int>(declaration.length()) + 15)},
        // ... or never return from it.
        {"a processing instruction inside the element",
         wrap(declaration + "<VORNSTATE darkMode=\"0\"><?x?>r8</VORNSTATE>")},
        {"one written with an overlong question mark",
         wrapBytes(declaration.toStdString() +
                   "<VORNSTATE darkMode=\"0\"><\xc0\xbfx?>r8</VORNSTATE>")},
        // ... or read one past its end (found fuzzing).
        {"a character reference cut at the end", wrap(declaration + "<VORNSTATE n=\"&#x")},
        {"a character reference cut inside an element",
         wrap(declaration + "<VORNSTATE darkMode=\"0\">&#x4g</VORNSTATE>")},
        // ... or mismeasure a name holding an overlong letter, which came back shorter (found
        // fuzzing).
        {"an overlong colon in a name",
         wrapBytes(declaration.toStdString() + "<VORNSTATE darkMode=\"0\" a\xc0\xba"
                                               "b=\"1\"/>")},
        // ... nor reads an entity it does not know, named "<a>&#x", as XML (found fuzzing).
        {"an unknown entity named as XML",
         wrap(declaration + "<VORNSTATE darkMode=\"0\">&<a>&#x;</VORNSTATE>")},
        // The framework allocates what a binary value states before reading it (found fuzzing).
        {"a binary value stating more than it holds",
         wrap(declaration + "<VORNSTATE darkMode=\"0\" base64:b=\"2000000000.AAAA\"/>")},
        {"a binary value stating a size of long digits",
         wrap(declaration + "<VORNSTATE darkMode=\"0\" base64:b=\"" +
              juce::String::repeatedString("8", 40) + ".AA\"/>")},
        {"a binary value stating a negative size",
         wrap(declaration + "<VORNSTATE darkMode=\"0\" base64:b=\"-1.AA\"/>")},
        {"a binary value inside stating more than it holds",
         wrap(declaration + "<VORNSTATE darkMode=\"0\"><C base64:b=\" 4.AA\"/></VORNSTATE>")},
    };
    for (const auto& [name, block] : rows)
    {
        VornProcessor p;
        p.setDarkMode(true);
        p.setBypassed(true);
        const auto before = stateOf(p);
        restore(p, block);
        EXPECT_EQ(stateOf(p), before) << name;
        EXPECT_TRUE(p.isDarkMode()) << name;
        EXPECT_TRUE(p.isBypassed()) << name;
    }
}

TEST_F(StateChunk, LowerCaseNameIsAcceptedAndUnknownAttributesKept)
{
    VornProcessor p;
    restore(p, wrap(declaration + "<vornstate darkMode=\"1\" zoom=\"3\"/>"));
    EXPECT_TRUE(p.isDarkMode());
    EXPECT_EQ(stateOf(p),
              wrap(declaration + "<VORNSTATE darkMode=\"1\" zoom=\"3\" bypass=\"0\"/>"));
}

TEST_F(StateChunk, LengthFieldBeyondTheDataParsesWhatIsThere)
{
    VornProcessor p;
    restore(p, wrap(declaration + "<VORNSTATE darkMode=\"1\"/>", 100000));
    EXPECT_TRUE(p.isDarkMode());
}

// The framework's own readers overflow on both; the block is restored all the same.
TEST_F(StateChunk, DarkModeTextsThatOverflowTheFrameworksReadersAreReadSafely)
{
    const std::vector<std::pair<const char*, bool>> rows{
        {"-2147483648", true},
        {"9999999999999999999999e9999999999", false},
    };
    for (const auto& [text, dark] : rows)
    {
        VornProcessor p;
        p.setDarkMode(!dark);
        restore(p, wrap(declaration + "<VORNSTATE darkMode=\"" + text + "\"/>"));
        EXPECT_EQ(p.isDarkMode(), dark) << text;
    }
}

TEST_F(StateChunk, BlockWithoutDarkModeFallsBackToTheSharedDefault)
{
    VornProcessor p; // no settings files: the shared default is light
    restore(p, wrap(declaration + "<VORNSTATE darkMode=\"1\"/>"));
    EXPECT_TRUE(p.isDarkMode());
    restore(p, wrap(declaration + "<VORNSTATE/>"));
    EXPECT_FALSE(p.isDarkMode());
    EXPECT_EQ(stateOf(p), wrap(declaration + "<VORNSTATE bypass=\"0\"/>"));
}

// Hosts that restore their own value of the bypass before the block (Ardour's VST3 hosting) read
// it back from the plug-in afterwards: the block must bring it. Blocks saved before it did leave
// the host's value alone.
TEST_F(StateChunk, BypassTravelsWithTheBlockAndOlderBlocksLeaveIt)
{
    const std::vector<std::tuple<const char*, bool, bool>> rows{
        {"<VORNSTATE bypass=\"1\"/>", false, true},
        {"<VORNSTATE darkMode=\"1\" bypass=\"0\"/>", true, false},
        {"<VORNSTATE/>", true, true},
        {"<VORNSTATE darkMode=\"1\"/>", true, true},
        {"<VORNSTATE/>", false, false},
    };
    for (const auto& [element, before, after] : rows)
    {
        VornProcessor p;
        p.setBypassed(before);
        restore(p, wrap(declaration + element));
        EXPECT_EQ(p.isBypassed(), after) << element << ", bypassed before " << before;
    }

    VornProcessor a, b;
    a.setBypassed(true);
    restore(b, stateOf(a));
    EXPECT_TRUE(b.isBypassed());
    b.setBypassed(false); // the block says what the parameter says now, not what was restored
    EXPECT_EQ(stateOf(b), wrap(declaration + "<VORNSTATE bypass=\"0\"/>"));
}

} // namespace

// An attribute written "base64:..." is binary data to the framework, which compared two empty ones
// of one name through a null pointer (found fuzzing). Empty ones are left out; others are kept.
TEST_F(StateChunk, EmptyBinaryAttributesAreLeftOutAndOthersKept)
{
    VornProcessor p;
    restore(p, wrap(declaration + "<VORNSTATE base64:blob=\"AA.CAuQ=\" base64:blob=\"AA.CAuQ=\" "
                                  "base64:kept=\"3.AAAA\" darkMode=\"1\"/>"));
    EXPECT_TRUE(p.isDarkMode());
    const auto saved = stateOf(p);
    const auto text = juce::String::fromUTF8(static_cast<const char*>(saved.getData()) + 8,
                                             static_cast<int>(saved.getSize()) - 9);
    EXPECT_FALSE(text.contains("blob")) << text;
    EXPECT_TRUE(text.contains("base64:kept")) << text;

    // A name whose first value is empty, then one that is not, then empty ones: setting them in
    // turn compared two empty ones too (found fuzzing). The first is what the name says.
    restore(p, wrap(declaration + "<VORNSTATE base64:blob=\"AA.CAuQ=\" base64:blob=\"3.AAAA\" "
                                  "base64:blob=\"AA.CAuQ=\" base64:blob=\"AA.CAuQ=\" "
                                  "darkMode=\"0\" darkMode=\"1\"/>"));
    EXPECT_FALSE(p.isDarkMode());
    const auto again = stateOf(p);
    EXPECT_FALSE(juce::String::fromUTF8(static_cast<const char*>(again.getData()) + 8,
                                        static_cast<int>(again.getSize()) - 9)
                     .contains("blob"));
}
