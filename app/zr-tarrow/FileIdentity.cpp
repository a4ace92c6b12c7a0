/*
 * Tells files apart by the device and inode that stat reports, so different spellings of a path
 * count as the same file.
 */
#include "FileIdentity.h"

#include <sys/stat.h>

namespace zrtarrow
{

std::optional<FileIdentity> identityOf(const juce::File& file)
{
    struct stat info = {};
    if (::stat(file.getFullPathName().toRawUTF8(), &info) != 0)
        return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino};
}

bool isOneOf(const juce::File& file, const juce::StringArray& names)
{
    const auto identity = identityOf(file);
    // Two empty identities compare equal, so without this a new file would match a listed name
    // that leads nowhere.
    if (!identity)
        return false;
    for (const auto& name : names)
        if (identityOf(juce::File::getCurrentWorkingDirectory().getChildFile(name)) == identity)
            return true;
    return false;
}

} // namespace zrtarrow
