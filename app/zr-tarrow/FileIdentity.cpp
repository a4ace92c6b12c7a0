/*
 * Identifies files by device and inode number, so that outputs can be compared with inputs by what
 * is on disk and not by how a path is spelled.
 */
#include "FileIdentity.h"
#include "platform/FileNameText.h"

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

InputFiles::InputFiles(const juce::StringArray& names)
{
    const auto folder = juce::File::getCurrentWorkingDirectory();
    // Names that lead to nothing are left out, and two names for one file make a single entry.
    for (const auto& name : names)
        if (const auto identity = identityOf(vornplatform::childFile(folder, name)))
            identities.insert({identity->device, identity->inode});
}

bool InputFiles::holds(const juce::File& file) const
{
    // Nothing at the path means no identity, so a new output is not held.
    const auto identity = identityOf(file);
    return identity && identities.count({identity->device, identity->inode}) > 0;
}

} // namespace zrtarrow
