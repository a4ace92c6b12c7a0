#include "platform/ara/host/FileAudioProvider.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace arahost
{

namespace
{

// What walking the chunks of a WAV or AIFF file finds.
struct Chunks
{
    juce::int64 dataStart = -1; // where the samples start; -1 for other files or no data chunk
    bool wav = false;
    bool damaged = false; // a chunk other than the samples claims more than it or the file holds
};

Chunks walkChunks(const juce::File& file)
{
    Chunks chunks;
    juce::FileInputStream in(file);
    char id[4] = {};
    if (!in.openedOk() || in.read(id, 4) != 4)
        return chunks;
    const bool wav = std::memcmp(id, "RIFF", 4) == 0;
    const bool aiff = std::memcmp(id, "FORM", 4) == 0;
    if (!wav && !aiff)
        return chunks;
    const auto total = in.getTotalLength();
    in.skipNextBytes(8); // size and form type
    while (!in.isExhausted())
    {
        const auto chunkStart = in.getPosition();
        if (in.read(id, 4) != 4)
            return chunks;
        const juce::int64 size =
            static_cast<juce::uint32>(wav ? in.readInt() : in.readIntBigEndian());
        if (wav && std::memcmp(id, "data", 4) == 0)
        {
            chunks.dataStart = chunkStart + 8;
            chunks.wav = true;
            return chunks;
        }
        if (aiff && std::memcmp(id, "SSND", 4) == 0)
        {
            chunks.dataStart = chunkStart + 16 + static_cast<juce::uint32>(in.readIntBigEndian());
            return chunks;
        }
        // The framework allocates what such a chunk claims (gigabytes, from a few bytes).
        if (size > total - (chunkStart + 8))
        {
            chunks.damaged = true;
            return chunks;
        }
        // For each comment or marker an AIFF's count claims, up to 65535 of them, the framework
        // makes metadata, reading on past the chunk: seconds for a file of a hundred bytes. Each
        // takes at least 8 bytes of the chunk.
        if (aiff && (std::memcmp(id, "COMT", 4) == 0 || std::memcmp(id, "MARK", 4) == 0) &&
            (size < 2 || static_cast<juce::uint16>(in.readShortBigEndian()) * 8 > size - 2))
        {
            chunks.damaged = true;
            return chunks;
        }
        if (!in.setPosition(chunkStart + 8 + size + (size & 1)))
            return chunks;
    }
    return chunks;
}

// The direct reader for a 16- or 24-bit PCM WAV, if it delivers what the framework's reader
// does at both ends of the file; null otherwise.
std::unique_ptr<PcmFileReader> openDirect(const juce::File& file, const Chunks& chunks,
                                          juce::AudioFormatReader& reader)
{
    const auto bits = static_cast<int>(reader.bitsPerSample);
    const auto channels = static_cast<int>(reader.numChannels);
    if (!chunks.wav || reader.usesFloatingPointData || (bits != 16 && bits != 24) ||
        reader.getFormatName() != "WAV file" || channels < 1 || channels > 64)
        return nullptr;
    auto direct =
        PcmFileReader::open(file, {chunks.dataStart, channels, bits / 8, reader.lengthInSamples});
    if (direct == nullptr)
        return nullptr;

    const auto frames = static_cast<int>(std::min<juce::int64>(256, reader.lengthInSamples));
    juce::AudioBuffer<float> ours(channels, frames), theirs(channels, frames);
    for (const auto position : {juce::int64{0}, reader.lengthInSamples - frames})
    {
        if (!direct->read(ours.getArrayOfWritePointers(), position, frames) ||
            !reader.read(theirs.getArrayOfWritePointers(), channels, position, frames))
            return nullptr;
        for (int c = 0; c < channels; ++c)
            if (std::memcmp(ours.getReadPointer(c), theirs.getReadPointer(c),
                            sizeof(float) * static_cast<size_t>(frames)) != 0)
                return nullptr;
    }
    return direct;
}

} // namespace

std::unique_ptr<FileAudioProvider> FileAudioProvider::open(const juce::File& file)
{
    const auto chunks = walkChunks(file);
    if (chunks.damaged)
        return nullptr;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(file));
    if (reader == nullptr)
        return nullptr;

    const auto bytesPerFrame =
        static_cast<juce::int64>(reader->numChannels) * (reader->bitsPerSample / 8);
    // The framework's WAV and AIFF readers divide by the bytes of a frame, which a header
    // stating fewer than 8 bits per sample makes zero.
    if (bytesPerFrame <= 0 &&
        (reader->getFormatName() == "WAV file" || reader->getFormatName() == "AIFF file"))
        return nullptr;

    // A header can claim more than the file holds; the framework would pad the rest with
    // silence. Other tools play what is there, and so do we.
    juce::String warning;
    const auto start = chunks.dataStart;
    if (start >= 0 && bytesPerFrame > 0)
    {
        const auto held = std::max<juce::int64>(0, (file.getSize() - start) / bytesPerFrame);
        if (held < reader->lengthInSamples)
        {
            warning = "'" + file.getFileName() + "' ends before its header says: it holds " +
                      juce::String(held) + " of the " + juce::String(reader->lengthInSamples) +
                      " samples it claims; only those are used";
            reader = std::make_unique<juce::AudioSubsectionReader>(reader.release(), 0, held, true);
        }
    }
    std::unique_ptr<FileAudioProvider> provider(new FileAudioProvider(std::move(reader)));
    provider->warning = warning;
    provider->direct = openDirect(file, chunks, *provider->reader);
    return provider;
}

FileAudioProvider::FileAudioProvider(std::unique_ptr<juce::AudioFormatReader> r)
    : reader(std::move(r))
{
}

int FileAudioProvider::getNumChannels() const
{
    // WAV and AIFF headers hold the count in 16 bits, which the framework reads as signed: a
    // header saying 65535 must not come out as -1.
    const auto channels = reader->numChannels;
    return static_cast<int>(channels > 0xffff ? channels & 0xffff : channels);
}

double FileAudioProvider::getSampleRate() const
{
    return reader->sampleRate;
}

juce::int64 FileAudioProvider::getNumSamples() const
{
    return reader->lengthInSamples;
}

bool FileAudioProvider::read(float* const* channels, juce::int64 position, int numSamples)
{
    if (position < 0 || numSamples < 0 || position + numSamples > getNumSamples())
        return false;
    if (direct != nullptr)
    {
        const juce::ScopedLock lock(readLock);
        return direct->read(channels, position, numSamples);
    }
    // The reader fills every channel it is given; skipped channels go to a scratch buffer.
    const auto count = getNumChannels();
    juce::AudioBuffer<float> scratch;
    std::vector<float*> destinations(static_cast<size_t>(count));
    for (int c = 0; c < count; ++c)
        destinations[static_cast<size_t>(c)] = channels[c];
    for (int c = 0; c < count; ++c)
        if (destinations[static_cast<size_t>(c)] == nullptr)
        {
            scratch.setSize(1, numSamples, false, false, true);
            destinations[static_cast<size_t>(c)] = scratch.getWritePointer(0);
        }
    const juce::ScopedLock lock(readLock);
    return reader->read(destinations.data(), count, position, numSamples);
}

} // namespace arahost
