/*
 * Passes both paths' bytes straight to rename, which fails across file systems, giving false.
 */
#include "platform/ReplaceFile.h"

#include <cstdio>

namespace vornplatform
{

bool replaceFile(const juce::File& temporary, const juce::File& target)
{
    return std::rename(temporary.getFullPathName().toRawUTF8(),
                       target.getFullPathName().toRawUTF8()) == 0;
}

} // namespace vornplatform
