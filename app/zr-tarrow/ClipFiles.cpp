#include "ClipFiles.h"

#include "processor/TrimmedExport.h"

namespace zrtarrow
{

namespace
{

constexpr int maxChannels = 8;

// Why a file cannot be a clip, or an empty text when it can.
juce::String checkReadable(const juce::File& file)
{
    if (file.isDirectory())
        return "cannot read " + quoted(file) + ": it is a folder";
    if (!file.existsAsFile())
        return "cannot read " + quoted(file) + ": no such file";
    if (!juce::FileInputStream(file).openedOk())
        return "cannot read " + quoted(file) + ": permission denied or unreadable";
    return {};
}

} // namespace

std::optional<vorn::SampleFormat> storedFormatOf(const arahost::FileAudioProvider& file)
{
    const auto bits = file.getBitsPerSample();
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
    return "'" + file.getFileName() + "'";
}

std::unique_ptr<arahost::FileAudioProvider> openClipAudio(const juce::File& file,
                                                          juce::String& error)
{
    error = checkReadable(file);
    if (error.isNotEmpty())
        return nullptr;
    auto provider = arahost::FileAudioProvider::open(file);
    if (provider == nullptr)
    {
        error = quoted(file) + " is not audio in a format zr-tarrow reads (WAV, AIFF, FLAC, Ogg)";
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

// Taken byte by byte, as the framework's own string functions misstep on such bytes.
juce::String readableName(const juce::File& file)
{
    const std::string path = file.getFullPathName().toStdString();
    const auto nameStart = path.find_last_of('/') + 1; // npos + 1 is 0
    auto nameEnd = path.find_last_of('.');
    if (nameEnd == std::string::npos || nameEnd <= nameStart)
        nameEnd = path.size();

    juce::String readable;
    for (size_t i = nameStart; i < nameEnd;)
    {
        const auto lead = static_cast<unsigned char>(path[i]);
        const size_t length = lead < 0x80           ? 1
                              : (lead >> 5) == 0x06 ? 2
                              : (lead >> 4) == 0x0e ? 3
                              : (lead >> 3) == 0x1e ? 4
                                                    : 0;
        bool valid = length > 0 && i + length <= nameEnd;
        for (size_t k = 1; valid && k < length; ++k)
            valid = (static_cast<unsigned char>(path[i + k]) & 0xc0) == 0x80;
        if (valid)
            readable += juce::String::fromUTF8(path.data() + i, static_cast<int>(length));
        else
            readable += juce::String::charToString(0xfffd);
        i += valid ? length : 1;
    }
    return readable;
}

juce::String uniqueName(const juce::String& name, const juce::StringArray& namesTaken)
{
    const auto taken = [&](const juce::String& candidate)
    {
        for (const auto& other : namesTaken)
            if (vorn::exportFileName(other) == vorn::exportFileName(candidate))
                return true;
        return false;
    };
    auto candidate = name;
    for (int number = 2; taken(candidate); ++number)
        candidate = name + " " + juce::String(number);
    return candidate;
}

} // namespace zrtarrow
