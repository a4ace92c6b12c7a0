#include "platform/ara/host/FileAudioProvider.h"

#include "platform/FileNameText.h"
#include "platform/ara/host/WavHeader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace arahost
{

namespace
{

// What walking the chunks of an AIFF file finds.
struct Chunks
{
    juce::int64 dataStart = -1; // where the samples start; -1 for other files or no SSND chunk
    bool damaged = false; // a chunk other than the samples claims more than it or the file holds
};

Chunks walkAiffChunks(const juce::File& file)
{
    Chunks chunks;
    juce::FileInputStream in(file);
    char id[4] = {};
    if (!in.openedOk() || in.read(id, 4) != 4 || std::memcmp(id, "FORM", 4) != 0)
        return chunks;
    const auto total = in.getTotalLength();
    in.skipNextBytes(8); // size and form type
    while (!in.isExhausted())
    {
        const auto chunkStart = in.getPosition();
        if (in.read(id, 4) != 4)
            return chunks;
        const juce::int64 size = static_cast<juce::uint32>(in.readIntBigEndian());
        if (std::memcmp(id, "SSND", 4) == 0)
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
        if ((std::memcmp(id, "COMT", 4) == 0 || std::memcmp(id, "MARK", 4) == 0) &&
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

std::unique_ptr<juce::AudioFormatReader> frameworkReader(const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    return std::unique_ptr<juce::AudioFormatReader>(formats.createReaderFor(file));
}

bool startsWith(const juce::File& file, const char* magic)
{
    char start[4] = {};
    juce::FileInputStream in(file);
    return in.openedOk() && in.read(start, 4) == 4 && std::memcmp(start, magic, 4) == 0;
}

juce::String endsEarly(const juce::File& file, juce::int64 held, juce::int64 claimed)
{
    return "'" + vornplatform::fileNameOf(file) + "' ends before its header says: it holds " +
           juce::String(held) + " of the " + juce::String(claimed) +
           " samples it claims; only those are used";
}

} // namespace

std::unique_ptr<FileAudioProvider> FileAudioProvider::open(const juce::File& file)
{
    juce::String refusal;
    return open(file, refusal);
}

std::unique_ptr<FileAudioProvider> FileAudioProvider::open(const juce::File& file,
                                                           juce::String& refusal)
{
    std::unique_ptr<FileAudioProvider> provider(new FileAudioProvider(file));
    auto& p = *provider;

    if (const auto wav = readWavHeader(file); wav.isWav)
    {
        refusal = wav.refusal;
        if (refusal.isNotEmpty())
            return nullptr;
        const auto& layout = wav.layout;
        p.numChannels = layout.numChannels;
        p.sampleRate = wav.sampleRate;
        p.numSamples = layout.numFrames;
        p.floatingPoint = layout.encoding == SampleEncoding::float32 ||
                          layout.encoding == SampleEncoding::float64;
        p.bitsPerSample = 8 * bytesOf(layout.encoding);
        if (wav.claimedFrames > layout.numFrames)
            p.warning = endsEarly(file, layout.numFrames, wav.claimedFrames);
        p.pcm = PcmFileReader::open(file, layout);
        if (p.pcm == nullptr)
            return nullptr;
        p.pcm->close(); // until the first read: thousands of inputs may be opened
        return provider;
    }

    if (startsWith(file, "fLaC"))
    {
        p.flac = FlacFileReader::open(file, refusal);
        if (p.flac == nullptr)
            return nullptr;
        p.numChannels = p.flac->getNumChannels();
        p.sampleRate = p.flac->getSampleRate();
        p.numSamples = p.flac->getNumSamples();
        p.bitsPerSample = p.flac->getBitsPerSample();
        return provider;
    }

    const auto chunks = walkAiffChunks(file);
    if (chunks.damaged)
        return nullptr;
    p.reader = frameworkReader(file);
    if (p.reader == nullptr)
        return nullptr;
    p.framework = true;
    const auto& reader = *p.reader;
    const bool aiff = reader.getFormatName() == "AIFF file";
    // The framework's AIFF reader decodes these sizes only. It divides by the whole bytes of a
    // frame, which fewer than 8 bits make zero; other sizes it pads and skips, leaving the buffer
    // as it was, and a frame larger than its own buffer it never gets past, spinning for good.
    const auto bits = reader.bitsPerSample;
    if (aiff && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    {
        refusal = "its header states " + juce::String(bits) +
                  " bits per sample, which are not read in AIFF";
        return nullptr;
    }
    // WAV and AIFF headers hold the count in 16 bits, which the framework reads as signed: a
    // header saying 65535 must not come out as -1.
    p.numChannels = static_cast<int>(reader.numChannels > 0xffff ? reader.numChannels & 0xffff
                                                                 : reader.numChannels);
    p.sampleRate = reader.sampleRate;
    p.numSamples = reader.lengthInSamples;
    const bool lossy = !aiff;
    p.bitsPerSample = lossy ? 0 : static_cast<int>(reader.bitsPerSample);
    p.floatingPoint = !lossy && reader.usesFloatingPointData;

    // A header can claim more than the file holds; the framework would pad the rest with
    // silence. Other tools play what is there, and so do we.
    const auto bytesPerFrame = juce::int64{p.numChannels} * (reader.bitsPerSample / 8);
    if (chunks.dataStart >= 0 && bytesPerFrame > 0)
    {
        const auto held =
            std::max<juce::int64>(0, (file.getSize() - chunks.dataStart) / bytesPerFrame);
        if (held < p.numSamples)
        {
            p.warning = endsEarly(file, held, p.numSamples);
            p.numSamples = held;
        }
    }
    p.reader.reset(); // until the first read
    return provider;
}

FileAudioProvider::FileAudioProvider(const juce::File& f) : file(f) {}

FileAudioProvider::~FileAudioProvider()
{
    OpenFileLimit::forget(*this);
}

bool FileAudioProvider::tryClose()
{
    const juce::ScopedTryLock lock(readLock);
    if (!lock.isLocked())
        return false;
    if (pcm != nullptr)
        pcm->close();
    if (flac != nullptr)
        flac->close();
    reader.reset();
    return true;
}

juce::String FileAudioProvider::getReadFailure() const
{
    const juce::ScopedLock lock(readLock);
    return readFailure;
}

juce::StringArray FileAudioProvider::takeProblems()
{
    const juce::ScopedLock lock(readLock);
    juce::StringArray problems;
    if (flac != nullptr)
        for (const auto& problem : flac->takeProblems())
            problems.add("'" + vornplatform::fileNameOf(file) + "': " + problem);
    return problems;
}

bool FileAudioProvider::read(float* const* channels, juce::int64 position, int count)
{
    if (position < 0 || count < 0 || position + count > numSamples)
        return false;
    bool done = false;
    {
        const juce::ScopedLock lock(readLock);
        errno = 0;
        if (pcm != nullptr)
            done = pcm->read(channels, position, count);
        else if (flac != nullptr)
            done = flac->read(channels, position, count);
        else
            done = readWithFramework(channels, position, count);
        if (!done && errno != 0)
            readFailure = juce::String(std::strerror(errno)).toLowerCase();
    }
    OpenFileLimit::reading(*this);
    return done;
}

bool FileAudioProvider::readWithFramework(float* const* channels, juce::int64 position, int count)
{
    if (reader == nullptr)
        reader = frameworkReader(file);
    if (reader == nullptr)
        return false;
    // The reader fills every channel it is given; skipped channels go to a scratch buffer.
    juce::AudioBuffer<float> scratch;
    std::vector<float*> destinations(static_cast<size_t>(numChannels));
    for (int c = 0; c < numChannels; ++c)
        destinations[static_cast<size_t>(c)] = channels[c];
    for (int c = 0; c < numChannels; ++c)
        if (destinations[static_cast<size_t>(c)] == nullptr)
        {
            scratch.setSize(1, count, false, false, true);
            destinations[static_cast<size_t>(c)] = scratch.getWritePointer(0);
        }
    return reader->read(destinations.data(), numChannels, position, count);
}

} // namespace arahost
