#include "platform/FileNameText.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

juce::String bytes(const std::string& text)
{
    return juce::String(juce::CharPointer_UTF8(text.data()),
                        juce::CharPointer_UTF8(text.data() + text.size()));
}

std::string bytesOf(const juce::String& text)
{
    return text.toRawUTF8();
}

// Names that are not UTF-8 (a Latin-1 name, stray continuation bytes, a lead byte at the end)
// come back byte for byte, relative or absolute. The framework's own getFileName() and
// getChildFile() write past the text they make for the second and third (seen under
// AddressSanitizer).
TEST(FileNameText, NamesThatAreNotUtf8KeepEveryByte)
{
    const juce::File folder("/tmp/takes");
    for (const std::string name : {"caf\xe9.wav", "n\x80\x96 vorn.wav", "end\xe9", "plain.wav"})
    {
        SCOPED_TRACE(name);
        const auto relative = vornplatform::childFile(folder, bytes(name));
        EXPECT_EQ(bytesOf(relative.getFullPathName()), "/tmp/takes/" + name);
        EXPECT_EQ(bytesOf(vornplatform::fileNameOf(relative)), name);

        const auto absolute = vornplatform::childFile(folder, bytes("/srv/" + name));
        EXPECT_EQ(bytesOf(absolute.getFullPathName()), "/srv/" + name);
        EXPECT_EQ(bytesOf(vornplatform::fileNameOf(absolute)), name);
    }
    EXPECT_EQ(vornplatform::childFile(juce::File("/"), "a").getFullPathName(), "/a");
    EXPECT_EQ(vornplatform::childFile(folder, {}), folder);
}

} // namespace
