/*
 * Turns a project into XML on disk and back, with the clips' archives and the plug-in's state as
 * base64 text. Reading goes through a chain of checks, each with its own message, and fills a
 * local project that reaches the caller only at the end, so a refused file leaves the caller's
 * project alone. Writing goes to a temporary file that is flushed, synced and then moved over the
 * target. Both directions return an empty string on success.
 */
#include "ProjectFile.h"

#include "family/NumberText.h"
#include "family/XmlText.h"
#include "platform/FileBeside.h"

#include <algorithm>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

namespace zrtarrow
{

namespace
{

juce::String quotedName(const juce::File& file)
{
    return "'" + file.getFileName() + "'";
}

// Recordings are found where they were, else at the same place relative to the project, so
// that a folder moved with its recordings still opens.
juce::File findRecording(const juce::File& project, const juce::XmlElement& clip)
{
    const juce::File saved(clip.getStringAttribute("path"));
    const auto relative = clip.getStringAttribute("relativePath");
    if (!saved.existsAsFile() && relative.isNotEmpty())
    {
        const auto beside = project.getParentDirectory().getChildFile(relative);
        if (beside.existsAsFile())
            return beside;
    }
    // With the recording in neither place, the saved path is returned, so that messages name the
    // place the user knows.
    return saved;
}

// Standard base64, so that other tools can read a project.
juce::String toBase64(const juce::MemoryBlock& block)
{
    return juce::Base64::toBase64(block.getData(), block.getSize());
}

// The framework's own number reader overflows on long digits.
std::optional<double> numberIn(const juce::XmlElement& element, const char* name)
{
    return family::parseNumber(element.getStringAttribute(name).toStdString());
}

bool fromBase64(const juce::String& text, juce::MemoryBlock& block)
{
    // The stream replaces what the block held and trims it to the decoded size when it is
    // destroyed on return.
    juce::MemoryOutputStream decoded(block, false);
    return juce::Base64::convertFromBase64(decoded, text);
}

} // namespace

juce::String readProject(const juce::File& file, Project& project)
{
    const auto name = quotedName(file);
    if (!file.existsAsFile())
        return "cannot open " + name + ": no such file";
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData(bytes))
        return "cannot open " + name + ": permission denied or unreadable";
    const auto* const end = static_cast<const char*>(bytes.getData()) + bytes.getSize();
    const auto* const start =
        std::find_if_not(static_cast<const char*>(bytes.getData()), end,
                         [](char c) { return juce::CharacterFunctions::isWhitespace(c); });
    // An empty or blank file gives size 0 here and fails the declaration check below.
    const auto size = static_cast<size_t>(end - start);
    const std::string_view declaration = "<?xml";
    if (std::string_view(start, size).substr(0, declaration.size()) != declaration)
        return name + " is not a ZR Tarrow project";
    const auto damaged =
        name + " is damaged (it ends early or was changed by hand); nothing was opened";
    // Runs on the raw bytes, before they are made into a string and parsed.
    if (!family::isSafeXmlText(start, size, true))
        return damaged;
    const auto text = juce::String::fromUTF8(start, static_cast<int>(size));
    // Tells foreign XML from a broken project: without the tag anywhere it is another kind of
    // file, while a file that has the tag but does not parse is reported as damaged.
    if (!text.contains(juce::String("<") + projectTag))
        return name + " is not a ZR Tarrow project";

    juce::XmlDocument parser(text);
    const auto root = parser.getDocumentElement();
    if (root == nullptr || !root->hasTagName(projectTag))
        return damaged;
    // A version that cannot be read counts as 0 and ends in the damaged message below. Anything
    // above projectVersion is refused, fractions too: 1.5 is a later format, 0.5 a damaged one.
    const auto version = numberIn(*root, "version").value_or(0.0);
    if (version > projectVersion)
        return name + " was saved by a later version of zr-tarrow (project format " +
               root->getStringAttribute("version").trim() + "; this one reads up to " +
               juce::String(projectVersion) + "); nothing was opened";
    if (version < 1)
        return name + " is damaged (it has no format version); nothing was opened";

    Project read;
    for (const auto* element : root->getChildWithTagNameIterator("Clip"))
    {
        ProjectClip clip;
        clip.file = findRecording(file, *element);
        // A start no timeline holds reads as the track's start (every whole number up to 2^53
        // survives the double).
        const auto placed = numberIn(*element, "start").value_or(0.0);
        // Clamping comes before the cast because converting a double beyond the range of long long
        // is undefined. A start of -5 becomes 0, and 1e300 becomes 2^53.
        clip.start = static_cast<long long>(std::clamp(placed, 0.0, 0x1p53));
        clip.id = element->getStringAttribute("id");
        // One bad archive does not refuse the project; the flag makes loadProject keep the clip
        // with default settings and tell the user.
        clip.archiveDamaged = !fromBase64(element->getStringAttribute("archive"), clip.archive);
        read.clips.push_back(std::move(clip));
    }
    if (const auto* state = root->getChildByName("PlugInState"))
        fromBase64(state->getAllSubText().trim(), read.plugInState);
    project = std::move(read);
    return {};
}

juce::String writeProject(const juce::File& file, const Project& project)
{
    juce::XmlElement root(projectTag);
    root.setAttribute("version", projectVersion);
    for (const auto& clip : project.clips)
    {
        auto* element = root.createNewChildElement("Clip");
        // Both paths are written because findRecording tries the absolute one first and falls back
        // to the relative one.
        element->setAttribute("path", clip.file.getFullPathName());
        element->setAttribute("relativePath",
                              clip.file.getRelativePathFrom(file.getParentDirectory()));
        // Written as text because the numeric overloads take int or double, and a start is 64 bits
        // wide.
        element->setAttribute("start", juce::String(clip.start));
        element->setAttribute("id", clip.id);
        element->setAttribute("archive", toBase64(clip.archive));
    }
    root.createNewChildElement("PlugInState")->addTextElement(toBase64(project.plugInState));

    const auto name = quotedName(file);
    if (file.isDirectory())
        return "cannot save " + name + ": it is a folder";
    // Deletes its file when it goes out of scope, so the early returns below clean up after
    // themselves.
    const juce::TemporaryFile temporary(file, vornplatform::temporaryFileBeside(file));
    {
        // The stream lives in its own block so that it is closed before the file is synced and
        // moved.
        juce::FileOutputStream out(temporary.getFile());
        if (!out.openedOk())
            return "cannot save " + name + ": " + out.getStatus().getErrorMessage();
        root.writeTo(out);
        // Output is buffered, so a full disk may show only after the flush; the status is read
        // after it for that reason.
        out.flush();
        if (out.getStatus().failed())
            return "cannot save " + name + ": " + out.getStatus().getErrorMessage();
    }
    // The move below must not reach the disk before the bytes it publishes.
    const auto descriptor = ::open(temporary.getFile().getFullPathName().toRawUTF8(), O_RDONLY);
    // fsync works on the file, not on what this descriptor wrote, so one opened for reading is
    // enough.
    const auto synced = descriptor >= 0 && ::fsync(descriptor) == 0;
    if (descriptor >= 0)
        ::close(descriptor);
    if (!synced)
        return "cannot save " + name + ": the disk did not take the file";
    if (!temporary.overwriteTargetFileWithTemporary())
        return "cannot save " + name + ": the finished file could not replace the old one";
    return {};
}

} // namespace zrtarrow
