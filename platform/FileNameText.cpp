/*
 * Takes a name off a path and joins one to a folder by bytes, finding slashes without decoding the
 * text.
 */
#include "platform/FileNameText.h"

#include <cstring>
#include <string>

namespace vornplatform
{

juce::String fileNameOf(const juce::File& file)
{
    const auto& path = file.getFullPathName();
    const char* start = path.toRawUTF8();
    if (const char* slash = std::strrchr(start, '/'))
        start = slash + 1;
    // Both ends are given, so the length comes from strlen and not from decoding.
    return juce::String(juce::CharPointer_UTF8(start),
                        juce::CharPointer_UTF8(start + std::strlen(start)));
}

juce::File childFile(const juce::File& folder, const juce::String& nameOrPath)
{
    const std::string name = nameOrPath.toRawUTF8();
    if (name.empty())
        return folder;
    // With folder "/a", "b" gives "/a/b", "/b" stays "/b", and folder "/" gains no second slash.
    auto path = name.front() == '/' ? std::string() : folder.getFullPathName().toStdString();
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += name;
    return juce::File(juce::String(juce::CharPointer_UTF8(path.data()),
                                   juce::CharPointer_UTF8(path.data() + path.size())));
}

} // namespace vornplatform
