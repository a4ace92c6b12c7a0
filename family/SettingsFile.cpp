#include "family/SettingsFile.h"

#include "family/NumberText.h"

#include <algorithm>

namespace family
{

namespace
{

// Whether the framework's readers can take one zero-terminated piece of a settings file: it must
// be whole UTF-8 (the XML reader follows text that stops inside a letter past its end), and hold
// no processing instruction ("<?...?>") after the very start, on which the XML reader never
// returns. The search runs on the text as the framework decodes it, where an overlong form of a
// character is that character.
bool isSafePiece(const char* text, size_t size, bool startsTheFile)
{
    if (!juce::CharPointer_UTF8::isValidString(text, static_cast<int>(size)))
        return false;
    const auto decoded = juce::String::fromUTF8(text, static_cast<int>(size));
    return decoded.indexOf(startsTheFile ? 1 : 0, "<?") < 0;
}

bool isSafeToRead(const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData(bytes))
        return true; // nothing there to misread
    // The framework's binary form separates its strings with zero bytes.
    const auto* const start = static_cast<const char*>(bytes.getData());
    const auto* const end = start + bytes.getSize();
    for (const auto* text = start; text < end;)
    {
        const auto* const zero = std::find(text, end, '\0');
        if (!isSafePiece(text, static_cast<size_t>(zero - text), text == start))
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

std::optional<double> readNumber(const juce::PropertySet& settings, juce::StringRef key)
{
    if (!settings.containsKey(key))
        return std::nullopt;
    return parseNumber(settings.getValue(key).toStdString());
}

bool readFlag(const juce::PropertySet& settings, juce::StringRef key, bool whenMissing)
{
    if (!settings.containsKey(key))
        return whenMissing;
    return parseFlag(settings.getValue(key).toStdString());
}

} // namespace family
