#include "family/SettingsFile.h"

#include <algorithm>

namespace family
{

namespace
{

bool holdsOnlyUtf8(const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData(bytes))
        return true; // nothing there to misread
    // The framework's binary form separates its strings with zero bytes.
    const auto* text = static_cast<const char*>(bytes.getData());
    const auto* const end = text + bytes.getSize();
    while (text < end)
    {
        const auto* const zero = std::find(text, end, '\0');
        if (!juce::CharPointer_UTF8::isValidString(text, static_cast<int>(zero - text)))
            return false;
        text = zero + 1;
    }
    return true;
}

} // namespace

std::unique_ptr<juce::PropertiesFile> openSettingsFile(const juce::File& file,
                                                       const juce::PropertiesFile::Options& options)
{
    return std::make_unique<juce::PropertiesFile>(holdsOnlyUtf8(file) ? file : juce::File(),
                                                  options);
}

} // namespace family
