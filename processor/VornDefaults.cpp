/*
 * Keeps the user's default controls and the window size in one settings file, obtained anew by
 * every call. Loading falls back key by key, so a missing key yields the built-in value without
 * affecting the others. Each save sets only its own group of keys and then asks for the file to be
 * written at once.
 */
#include "processor/VornDefaults.h"

#include "platform/UserFolders.h"

namespace vorndefaults
{

juce::PropertiesFile::Options options()
{
    juce::PropertiesFile::Options o;
    o.applicationName = "Vorn";
    o.filenameSuffix = ".settings";
    o.folderName = "Pelwick";
    o.osxLibrarySubFolder = "Application Support";
    o.commonToAllUsers = false;
    o.ignoreCaseOfKeyNames = false;
    o.doNotSave = false;
    // Matters little here: save and saveSize call saveIfNeeded themselves instead of waiting the 3
    // s.
    o.millisecondsBeforeSaving = 3000;
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    o.processLock = nullptr;
    return o;
}

vorn::Controls load()
{
    const auto file = vornplatform::openSettings(options());
    vorn::Controls c;
    // Trimming is not saved, so loaded defaults have it on whatever the user last chose.
    c.trimOn = true;
    c.thresholdDb = static_cast<float>(file->getDoubleValue("threshold", -45.0));
    c.preRollMs = static_cast<float>(file->getDoubleValue("preRoll", 10.0));
    c.tailMs = static_cast<float>(file->getDoubleValue("tail", 150.0));
    c.gapMs = static_cast<float>(file->getDoubleValue("gap", 200.0));
    c.fadeMs = static_cast<float>(file->getDoubleValue("fade", 5.0));
    c.allSilences = file->getBoolValue("all", false);
    c.slices = file->getBoolValue("slices", false);
    return c;
}

void save(const vorn::Controls& controls)
{
    const auto file = vornplatform::openSettings(options());
    // These key names must match those in load, or a saved value would silently give way to its
    // default.
    file->setValue("threshold", static_cast<double>(controls.thresholdDb));
    file->setValue("preRoll", static_cast<double>(controls.preRollMs));
    file->setValue("tail", static_cast<double>(controls.tailMs));
    file->setValue("gap", static_cast<double>(controls.gapMs));
    file->setValue("fade", static_cast<double>(controls.fadeMs));
    file->setValue("all", controls.allSilences);
    file->setValue("slices", controls.slices);
    file->saveIfNeeded();
}

void saveSize(juce::Point<int> size)
{
    const auto file = vornplatform::openSettings(options());
    file->setValue("windowWidth", size.x);
    file->setValue("windowHeight", size.y);
    file->saveIfNeeded();
}

juce::Point<int> loadSize()
{
    const auto file = vornplatform::openSettings(options());
    return {file->getIntValue("windowWidth", 700), file->getIntValue("windowHeight", 666)};
}

} // namespace vorndefaults
