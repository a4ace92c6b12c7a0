/*
 * Draws random names in the target's folder until one is unused, without creating the file.
 */
#include "platform/FileBeside.h"

namespace vornplatform
{

juce::File temporaryFileBeside(const juce::File& target)
{
    const auto folder = target.getParentDirectory();
    auto& random = juce::Random::getSystemRandom();
    for (;;)
    {
        // Padding keeps the length fixed: 255 becomes fourteen zeros and "ff".
        const auto name =
            ".partial-" + juce::String::toHexString(random.nextInt64()).paddedLeft('0', 16);
        const auto file = folder.getChildFile(name);
        if (!file.exists())
            return file;
    }
}

} // namespace vornplatform
