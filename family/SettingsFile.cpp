#include "family/SettingsFile.h"

#include "family/NumberText.h"
#include "family/XmlText.h"

#include <algorithm>

namespace family
{

namespace
{

// Whether the framework can write the element back on one line, as it does with a value that
// holds XML: an element that follows text is written with new lines, and the single-line form
// has none (a null pointer), so such an element with elements inside crashes the writer.
bool isSafeToWriteOnOneLine(const juce::XmlElement& element)
{
    bool afterText = false;
    for (const auto* child : element.getChildIterator())
    {
        if (child->isTextElement())
        {
            afterText = true;
            continue;
        }
        if (afterText && child->getFirstChildElement() != nullptr)
            return false;
        if (!isSafeToWriteOnOneLine(*child))
            return false;
        afterText = false;
    }
    return true;
}

bool isSafeToRead(const juce::File& file)
{
    if (file.getSize() > largestSettingsFile)
        return false;
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData(bytes))
        return true; // nothing there to misread
    // The framework's binary form separates its strings with zero bytes; each may be read as XML.
    const auto* const start = static_cast<const char*>(bytes.getData());
    const auto* const end = start + bytes.getSize();
    for (const auto* text = start; text < end;)
    {
        const auto* const zero = std::find(text, end, '\0');
        if (!isSafeXmlText(text, static_cast<size_t>(zero - text), text == start))
            return false;
        text = zero + 1;
    }
    const auto xml = juce::XmlDocument::parse(bytes.toString());
    return xml == nullptr || isSafeToWriteOnOneLine(*xml);
}

// The folderName option that puts a settings folder where this system keeps settings. On macOS
// the framework already places it in ~/Library/Application Support; elsewhere it would place it
// straight in the working folder, so the XDG config folder is named in full.
juce::String settingsFolder(const juce::String& folderName)
{
#if JUCE_MAC
    return folderName;
#else
    const auto configHome = juce::SystemStats::getEnvironmentVariable("XDG_CONFIG_HOME", {});
    const auto base =
        juce::File::isAbsolutePath(configHome)
            ? juce::File(configHome)
            : juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile(".config");
    return base.getChildFile(folderName).getFullPathName();
#endif
}

} // namespace

juce::PropertiesFile::Options settingsOptions(const juce::String& applicationName,
                                              const juce::String& folderName)
{
    juce::PropertiesFile::Options options;
    options.applicationName = applicationName;
    options.filenameSuffix = ".settings";
    options.folderName = settingsFolder(folderName);
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

juce::PropertiesFile::Options sharedSettingsOptions()
{
    return settingsOptions("Plugins", "Pelwick");
}

std::unique_ptr<juce::PropertiesFile> openSettings(const juce::PropertiesFile::Options& options)
{
    return openSettingsFile(options.getDefaultFile(), options);
}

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
