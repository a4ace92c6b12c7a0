#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <set>
#include <sys/types.h>
#include <utility>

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

// The files named as inputs (relative to the working folder), looked up once, so that checking
// every output of thousands of inputs against all of them stays quick.
class InputFiles
{
public:
    explicit InputFiles(const juce::StringArray& names);
    // Whether the path leads to one of them.
    bool holds(const juce::File& file) const;

private:
    std::set<std::pair<dev_t, ino_t>> identities;
};

} // namespace zrtarrow
