/*
 * Keeps a set of control values and a window size in one settings file, so that they can be read
 * back later. Each function opens the file through the same options(), which is what makes save()
 * and load(), or saveSize() and loadSize(), meet in the same place. The two pairs use separate
 * keys, and a key that is absent falls back on its own without affecting the others.
 */
#include "common/VornDefaults.h"

#include "engine/ControlRanges.h"
#include "family/SettingsFile.h"

namespace vorndefaults
{

namespace
{

// The file is anyone's to edit: a value is limited to what the control offers.
float readControl(const juce::PropertySet& file, juce::StringRef key, vorn::ControlRange range,
                  float usual)
{
    const auto stored = family::readNumber(file, key);
    return stored ? vorn::limitToRange(*stored, range, usual) : usual;
}

} // namespace

juce::PropertiesFile::Options options()
{
    return family::settingsOptions("Vorn", "Pelwick");
}

vorn::Controls load()
{
    const auto file = family::openSettings(options());
    const vorn::Controls usual;
    vorn::Controls c;
    // Not read from the file, and save() writes no key for it: controls saved with trimOn false
    // load with it true.
    c.trimOn = true;
    c.thresholdDb = readControl(*file, "threshold", vorn::thresholdDbRange, usual.thresholdDb);
    c.preRollMs = readControl(*file, "preRoll", vorn::preRollMsRange, usual.preRollMs);
    c.tailMs = readControl(*file, "tail", vorn::tailMsRange, usual.tailMs);
    c.gapMs = readControl(*file, "gap", vorn::gapMsRange, usual.gapMs);
    c.fadeMs = readControl(*file, "fade", vorn::fadeMsRange, usual.fadeMs);
    c.depthDb = readControl(*file, "depth", vorn::depthDbRange, usual.depthDb);
    c.allSilences = family::readFlag(*file, "all", usual.allSilences);
    c.slices = family::readFlag(*file, "slices", usual.slices);
    c.roomTone = family::readFlag(*file, "roomTone", usual.roomTone);
    return c;
}

void save(const vorn::Controls& controls)
{
    const auto file = family::openSettings(options());
    // The keys must match those in load() letter for letter; a mismatch raises no error, the
    // control just loads its usual value.
    file->setValue("threshold", static_cast<double>(controls.thresholdDb));
    file->setValue("preRoll", static_cast<double>(controls.preRollMs));
    file->setValue("tail", static_cast<double>(controls.tailMs));
    file->setValue("gap", static_cast<double>(controls.gapMs));
    file->setValue("fade", static_cast<double>(controls.fadeMs));
    file->setValue("depth", static_cast<double>(controls.depthDb));
    file->setValue("all", controls.allSilences);
    file->setValue("slices", controls.slices);
    file->setValue("roomTone", controls.roomTone);
    file->saveIfNeeded();
}

void saveSize(juce::Point<int> size)
{
    const auto file = family::openSettings(options());
    file->setValue("windowWidth", size.x);
    file->setValue("windowHeight", size.y);
    file->saveIfNeeded();
}

// Unlike the controls, the size is not limited to a range here. Width and height fall back
// separately: with only windowWidth stored as 900, a fallback of 620 x 400 gives 900 x 400.
juce::Point<int> loadSize(juce::Point<int> fallback)
{
    const auto file = family::openSettings(options());
    return {file->getIntValue("windowWidth", fallback.x),
            file->getIntValue("windowHeight", fallback.y)};
}

} // namespace vorndefaults
