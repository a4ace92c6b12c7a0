/*
 * Feeds family::openSettingsFile files with sound and broken bytes and checks two things: whether
 * the stored keys can be read, and whether a later save replaces the file. For each row the bytes
 * are written to a fresh temporary folder, the settings are opened, changed and saved, and the
 * file is loaded again. A readable file must end up rewritten; an unreadable one must keep its
 * bytes.
 */
#include "family/SettingsFile.h"

#include <gtest/gtest.h>

namespace
{

juce::File settingsIn(const juce::TemporaryFile& folder)
{
    return folder.getFile().getChildFile("Maker/Plugins.settings");
}

juce::PropertiesFile::Options options()
{
    juce::PropertiesFile::Options o;
    o.applicationName = "Plugins";
    o.filenameSuffix = ".settings";
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    return o;
}

// The value goes in unescaped, so raw bytes and references reach the reader as given. The help
// entry stands before it and is the key the test looks for to tell whether the file was read.
std::string xmlWith(const std::string& value)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
           "  <VALUE name=\"help\" val=\"0\"/>\n  <VALUE name=\"word\" val=\"" +
           value + "\"/>\n</PROPERTIES>\n";
}

// The framework's binary form: "PROP", the count, then each key and value ending in a zero.
std::string binaryWith(const std::string& value)
{
    const std::string zero(1, '\0');
    // The explicit length 8 keeps the zero bytes of the count, which would otherwise end the
    // literal after five characters.
    return std::string("PROP\x02\0\0\0", 8) + "help" + zero + "0" + zero + "word" + zero + value +
           zero;
}

// Text the framework's reader would run off the end of, or never return from, is not read, and
// not overwritten either.
TEST(SettingsFile, TextTheReaderCannotTakeReadsAsEmptyAndIsLeftAlone)
{
    struct Row
    {
        const char* name;
        std::string bytes;
        bool readable;
    };
    // The first 60 characters of the XML end just after the word VALUE of the first entry, so the
    // row cut inside a letter has two bytes of a three-byte letter right there.
    const std::vector<Row> rows{
        {"letters of every width", xmlWith("\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb5"), true},
        {"binary form", binaryWith("\xc3\xa9"), true},
        {"cut inside a letter", xmlWith("x").substr(0, 60) + "\xe2\x82", false},
        {"lone lead byte at the end", "<PROPERTIES>\xee", false},
        {"stray bytes", xmlWith("\xff\xff"), false},
        {"binary form, value cut inside a letter", binaryWith("\xf0\x9f"), false},
        {"a processing instruction inside the properties",
         "<?xml version=\"1.0\"?>\n<PROPERTIES><?x?>r8</PROPERTIES>\n", false},
        {"one written with an overlong question mark",
         "<?xml version=\"1.0\"?>\n<PROPERTIES><\xc0\xbfx?>r8</PROPERTIES>\n", false},
        {"a character reference cut at the end",
         "<?xml version=\"1.0\"?>\n<PROPERTIES><VALUE name=\"help\" val=\"&#x", false},
        {"binary form, a character reference cut at the end", binaryWith("&#x1"), false},
        {"references of every kind the writer uses",
         xmlWith("&#x41;&#233;&amp;&lt;&gt;&quot;&apos;"), true},
        {"an unknown entity named as XML (found fuzzing)",
         "<?xml version=\"1.0\"?>\n<PROPERTIES><VALUE name=\"help\" "
         "val=\"0\"/>&<a>&#x;</PROPERTIES>\n",
         false},
        // The framework writes a value holding XML back on one line, and an element after text
        // with elements inside crashed that writer (found fuzzing).
        {"a value holding an element after text, with elements inside",
         "<?xml version=\"1.0\"?>\n<PROPERTIES><VALUE name=\"help\" val=\"0\"/><VALUE "
         "name=\"x\"><a>t<b><c/></b></a></VALUE></PROPERTIES>\n",
         false},
        {"a value holding elements",
         "<?xml version=\"1.0\"?>\n<PROPERTIES><VALUE name=\"help\" val=\"0\"/><VALUE "
         "name=\"x\"><a>t<b/><b>u</b></a></VALUE></PROPERTIES>\n",
         true},
    };
    for (const auto& row : rows)
    {
        const juce::TemporaryFile folder;
        const auto file = settingsIn(folder);
        ASSERT_TRUE(file.getParentDirectory().createDirectory());
        ASSERT_TRUE(file.replaceWithData(row.bytes.data(), row.bytes.size()));
        {
            // The settings object is gone before the file is loaded again, so nothing it writes on
            // destruction can be missed.
            const auto settings = family::openSettingsFile(file, options());
            EXPECT_EQ(settings->containsKey("help"), row.readable) << row.name;
            // A new value gives the object something to save; without it an untouched file would
            // prove nothing.
            settings->setValue("darkMode", true);
            settings->saveIfNeeded();
        }
        juce::MemoryBlock after;
        ASSERT_TRUE(file.loadFileAsData(after));
        EXPECT_EQ(after == juce::MemoryBlock(row.bytes.data(), row.bytes.size()), !row.readable)
            << row.name;
        folder.getFile().deleteRecursively();
    }
}

} // namespace
