#include "family/SettingsFile.h"

#include <algorithm>

namespace family
{

namespace
{

// The framework's XML reader never returns from a processing instruction ("<?...?>") inside an
// element, so one anywhere but at the very start (the XML declaration) makes the file unreadable.
bool holdsALaterProcessingInstruction(const char* text, size_t size)
{
    const char marker[] = "<?";
    const auto* const end = text + size;
    return std::search(text + 1 < end ? text + 1 : end, end, marker, marker + 2) != end;
}

bool isSafeToRead(const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData(bytes))
        return true; // nothing there to misread
    if (holdsALaterProcessingInstruction(static_cast<const char*>(bytes.getData()),
                                         bytes.getSize()))
        return false;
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
    return std::make_unique<juce::PropertiesFile>(isSafeToRead(file) ? file : juce::File(),
                                                  options);
}

} // namespace family
