/*
 * Gathers the controls a run will use, each with its value and origin, and turns them into text.
 * usedSettings decides what is listed; settingsLine and settingsTable only lay its entries out, so
 * both show the same controls in the same order. Values come from the command's options first,
 * then from vorndefaults::load(), while the settings file itself is consulted only to tell "saved"
 * from "default". unreadSettingsWarning covers the case where that file is over the size limit.
 */
#include "SettingsReport.h"

#include "Commands.h"

#include "common/VornDefaults.h"
#include "engine/ControlRanges.h"
#include "family/SettingsFile.h"

#include <cstdio>

namespace zrtarrow
{

juce::String unreadSettingsWarning()
{
    // A file that does not exist has size 0, so having no saved settings gives no warning.
    const auto file = vorndefaults::options().getDefaultFile();
    const auto size = file.getSize();
    if (size <= family::largestSettingsFile)
        return {};
    return "the saved settings '" + file.getFullPathName() + "' hold " + juce::String(size) +
           " bytes, more than the " + juce::String(family::largestSettingsFile / 1024) +
           " KiB a settings file may have; they are not read, and the usual defaults apply";
}

std::vector<UsedSetting> usedSettings(const Options& options)
{
    const auto file = family::openSettings(vorndefaults::options());
    const auto saved = vorndefaults::load();
    std::vector<UsedSetting> used;
    // load() returns a number whether or not one was saved, so the origin has to come from asking
    // the file for the key. With an option of -40 and -45 saved, the entry is -40 marked "option";
    // without the option it is -45 marked "saved". The keys are the file's own names and differ
    // from the shown ones: "min-silence" is stored as "gap".
    const auto add = [&](const char* name, const std::optional<float>& option, float savedValue,
                         const char* key, const char* unit)
    {
        const auto value = option.value_or(savedValue);
        used.push_back({name, juce::String(value) + " " + unit,
                        option                           ? "option"
                        : family::readNumber(*file, key) ? "saved"
                                                         : "default"});
    };
    if (options.autoThreshold)
        used.push_back({"threshold", "auto", "option"}); // each clip's own, reported per clip
    else
        add("threshold", options.thresholdDb, saved.thresholdDb, "threshold", "dB");
    add("pre-roll", options.preRollMs, saved.preRollMs, "preRoll", "ms");
    add("tail", options.tailMs, saved.tailMs, "tail", "ms");
    add("min-silence", options.minSilenceMs, saved.gapMs, "gap", "ms");
    add("fade", options.fadeMs, saved.fadeMs, "fade", "ms");
    // Shown only when the cut parts keep sound, so that a plain trim reports as it always did.
    const auto depthDb = options.depthDb.value_or(saved.depthDb);
    if (vorn::depthGain(depthDb) > 0.0f)
        used.push_back(
            {"depth", juce::String(depthDb) + " dB", options.depthDb ? "option" : "saved"});
    if (options.roomTone.value_or(saved.roomTone))
        used.push_back({"fill", "room tone", options.roomTone ? "option" : "saved"});
    const bool all = options.allSilences.value_or(saved.allSilences);
    // A mode is always listed, unlike depth and fill above, which appear only when they have an
    // effect.
    used.push_back({"mode", all ? "all" : "ends",
                    options.allSilences        ? "option"
                    : file->containsKey("all") ? "saved"
                                               : "default"});
    if (options.noTrim)
        used.push_back({"trim", "off", "option"});
    if (options.bypass)
        used.push_back({"bypass", "on", "option"});
    return used;
}

juce::String settingsLine(const Options& options)
{
    juce::StringArray parts;
    for (const auto& s : usedSettings(options))
        parts.add(s.name + " " + s.value + " (" + s.origin + ")");
    return "settings: " + parts.joinIntoString(", ");
}

juce::String settingsTable(const Options& options)
{
    juce::String text;
    // paddedRight lengthens but never cuts. The longest name, "min-silence", has 11 characters, so
    // 12 still leaves a space before the value.
    for (const auto& s : usedSettings(options))
        text << s.name.paddedRight(' ', 12) << s.value.paddedRight(' ', 10) << s.origin << "\n";
    return text;
}

int runPrintSettings(const Options& options)
{
    // Passed as an argument, not as the format, so a percent sign in the text prints as it is.
    std::printf("%s", settingsTable(options).toRawUTF8());
    return 0;
}

} // namespace zrtarrow
