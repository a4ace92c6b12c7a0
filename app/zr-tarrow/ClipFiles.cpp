/*
 * Turns a path into a clip's audio, or into a message saying why it cannot be one, and turns file
 * names into text for messages and exports. Names travel as raw bytes, since they need not be
 * UTF-8; readableText and escapedName decode them through one scanner and differ just in what
 * stands for a stray byte. ClipNames tells names apart by the export file name they lead to, so
 * every name in use has to go through take before unique is asked for a new one.
 */
#include "ClipFiles.h"

#include "platform/FileNameText.h"
#include "processor/TrimmedExport.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace zrtarrow
{

namespace
{

constexpr int maxChannels = 8;

// Why a file cannot be a clip, or an empty text when it can.
juce::String checkReadable(const juce::File& file)
{
    // Tested before existsAsFile, which is false for a folder too and would have it reported as
    // missing.
    if (file.isDirectory())
        return "cannot read " + quoted(file) + ": it is a folder";
    if (!file.existsAsFile())
        return "cannot read " + quoted(file) + ": no such file";
    // Opening the file asks the system itself, so a refusal such as missing permission comes back
    // with its reason in errno.
    const int fd = ::open(file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "cannot read " + quoted(file) + ": " +
               juce::String(std::strerror(errno)).toLowerCase();
    ::close(fd);
    return {};
}

// How many bytes the UTF-8 sequence at `at` takes, or 0 when it is not one.
size_t sequenceAt(const std::string& text, size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    // 0xc0 and 0xc1 could only start overlong forms, and leads above 0xf4 only code points beyond
    // U+10FFFF, so they get 0, as does a continuation byte standing where a lead should be.
    const size_t length = lead < 0x80                           ? 1
                          : (lead >> 5) == 0x06 && lead >= 0xc2 ? 2
                          : (lead >> 4) == 0x0e                 ? 3
                          : (lead >> 3) == 0x1e && lead <= 0xf4 ? 4
                                                                : 0;
    // A sequence cut off by the end of the text is refused here, which also keeps the loop below
    // within bounds.
    if (length == 0 || at + length > text.size())
        return 0;
    for (size_t k = 1; k < length; ++k)
        if ((static_cast<unsigned char>(text[at + k]) & 0xc0) != 0x80)
            return 0;
    // A single byte at the very end has no second, so the lead stands in for it; the checks below
    // concern only leads of three or four bytes, whose second byte is known to exist by now.
    const auto second = static_cast<unsigned char>(text[at + 1 < text.size() ? at + 1 : at]);
    // Overlong forms, surrogates and code points beyond U+10FFFF are not UTF-8.
    if ((lead == 0xe0 && second < 0xa0) || (lead == 0xed && second >= 0xa0) ||
        (lead == 0xf0 && second < 0x90) || (lead == 0xf4 && second >= 0x90))
        return 0;
    return length;
}

// Each UTF-8 sequence as its character, each other byte as `other` makes it.
template <typename Other> juce::String decoded(const std::string& bytes, Other other)
{
    juce::String text;
    for (size_t i = 0; i < bytes.size();)
    {
        // A bad byte costs one step only, so what follows it survives: in "a", 0xe9, "b" the 0xe9
        // promises three bytes, does not get them and is replaced alone, and "b" is read as usual.
        const auto length = sequenceAt(bytes, i);
        if (length > 0)
            text += juce::String::fromUTF8(bytes.data() + i, static_cast<int>(length));
        else
            text += juce::String::charToString(other(static_cast<unsigned char>(bytes[i])));
        i += length > 0 ? length : 1;
    }
    return text;
}

std::string baseNameBytes(const juce::File& file)
{
    const std::string path = file.getFullPathName().toStdString();
    const auto nameStart = path.find_last_of('/') + 1; // npos + 1 is 0
    // The last dot counts only inside the name: "take.1.wav" gives "take.1", while ".flac" and
    // "/a.b/take" keep their whole last part.
    auto nameEnd = path.find_last_of('.');
    if (nameEnd == std::string::npos || nameEnd <= nameStart)
        nameEnd = path.size();
    return path.substr(nameStart, nameEnd - nameStart);
}

} // namespace

std::optional<vorn::SampleFormat> storedFormatOf(const arahost::FileAudioProvider& file)
{
    const auto bits = file.getBitsPerSample();
    // Settled before the integer widths, so a 32-bit float file is told from 32-bit integers,
    // which end up empty like 8-bit samples and 64-bit floats.
    if (file.hasFloatingPointSamples())
        return bits == 32 ? std::optional(vorn::SampleFormat::float32) : std::nullopt;
    if (bits == 16)
        return vorn::SampleFormat::int16;
    if (bits == 24)
        return vorn::SampleFormat::int24;
    return std::nullopt;
}

juce::String quoted(const juce::File& file)
{
    return "'" + vornplatform::fileNameOf(file) + "'";
}

std::unique_ptr<arahost::FileAudioProvider> openClipAudio(const juce::File& file,
                                                          juce::String& error)
{
    // This also clears whatever an earlier call left in error, as a readable file gives an empty
    // text.
    error = checkReadable(file);
    if (error.isNotEmpty())
        return nullptr;
    juce::String refusal;
    auto provider = arahost::FileAudioProvider::open(file, refusal);
    if (provider == nullptr)
    {
        error = refusal.isNotEmpty()
                    ? "cannot read " + quoted(file) + ": " + refusal
                    : quoted(file) + " is not audio in a format zr-tarrow reads (WAV, W64, AIFF, "
                                     "FLAC, Ogg, MP3)";
        return nullptr;
    }
    if (provider->getNumChannels() > maxChannels)
    {
        error = quoted(file) + " has " + juce::String(provider->getNumChannels()) +
                " channels; at most " + juce::String(maxChannels) + " are played";
        return nullptr;
    }
    if (provider->getNumSamples() <= 0)
    {
        error = quoted(file) + " holds no audio";
        return nullptr;
    }
    return provider;
}

juce::String bytesAsText(const std::string& bytes)
{
    // Copied as they are: the framework's decoding constructors misstep on bytes that are not
    // UTF-8, and may even count them short.
    return juce::String(juce::CharPointer_UTF8(bytes.data()),
                        juce::CharPointer_UTF8(bytes.data() + bytes.size()));
}

juce::String fileBaseName(const juce::File& file)
{
    return bytesAsText(baseNameBytes(file));
}

juce::String readableName(const juce::File& file)
{
    return readableText(fileBaseName(file));
}

juce::String readableText(const juce::String& bytes)
{
    return decoded(bytes.toStdString(), [](unsigned char) { return juce::juce_wchar{0xfffd}; });
}

juce::String escapedName(const juce::String& bytes)
{
    // Byte 0xe9 becomes U+DCE9. Real text cannot produce such a character, because sequenceAt
    // refuses encoded surrogates, so each one can be turned back into its byte.
    return decoded(bytes.toStdString(),
                   [](unsigned char byte) { return static_cast<juce::juce_wchar>(0xdc00 + byte); });
}

void ClipNames::take(const juce::String& name)
{
    taken.insert(vorn::exportFileName(name).toStdString());
}

// Tries "take", then "take 2", "take 3" and so on until the export file name is free. The result
// is not recorded: the caller has to take it before asking for the next.
juce::String ClipNames::unique(const juce::String& name) const
{
    auto candidate = name;
    for (int number = 2; taken.count(vorn::exportFileName(candidate).toStdString()) > 0; ++number)
        candidate = name + " " + juce::String(number);
    return candidate;
}

juce::String uniqueName(const juce::String& name, const juce::StringArray& namesTaken)
{
    ClipNames names;
    for (const auto& other : namesTaken)
        names.take(other);
    return names.unique(name);
}

} // namespace zrtarrow
