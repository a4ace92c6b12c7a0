#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <sys/types.h>

namespace zrtarrow
{

// What a path leads to, after every symbolic link: the same file has the same identity under
// any name, hard links included.
struct FileIdentity
{
    dev_t device = 0;
    ino_t inode = 0;

    bool operator==(const FileIdentity& other) const
    {
        return device == other.device && inode == other.inode;
    }
};

// Empty when nothing is there.
std::optional<FileIdentity> identityOf(const juce::File& file);

// Whether the path leads to one of the files named in the list (relative to the working folder).
bool isOneOf(const juce::File& file, const juce::StringArray& names);

} // namespace zrtarrow
