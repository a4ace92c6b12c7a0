#include "platform/ara/host/FileAudioProvider.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <random>
#include <utility>
#include <vector>

namespace
{

constexpr int frames = 70000; // more than one of the direct reader's blocks

struct Written
{
    juce::File file;
    juce::AudioBuffer<float> samples; // as the framework's reader gives them back
};

// A WAV of seeded noise written by the framework, with what its own reader reads from it.
Written writeWav(int channels, int bits, const juce::String& name)
{
    Written w;
    w.file = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile(name);
    juce::AudioBuffer<float> noise(channels, frames);
    std::mt19937 random(static_cast<unsigned>(channels * 100 + bits));
    std::uniform_real_distribution<float> level(-1.0f, 1.0f);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            noise.setSample(c, i, level(random));
    {
        w.file.deleteFile();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer(
            wav.createWriterFor(new juce::FileOutputStream(w.file), 48000.0,
                                static_cast<unsigned>(channels), bits, {}, 0));
        EXPECT_NE(writer, nullptr);
        writer->writeFromAudioSampleBuffer(noise, 0, frames);
    }
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader(
        wav.createReaderFor(new juce::FileInputStream(w.file), true));
    w.samples.setSize(channels, frames);
    reader->read(&w.samples, 0, frames, 0, true, true);
    return w;
}

// Whichever way a WAV is read, the samples are exactly the framework reader's, at any position
// and length, with skipped channels left alone.
TEST(FileAudioProvider, ReadsExactlyWhatTheFrameworksReaderReads)
{
    const struct
    {
        int channels, bits;
    } rows[] = {{1, 16}, {2, 16}, {2, 24}, {3, 24}, {2, 32}, {1, 8}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(juce::String(row.channels) + " ch, " + juce::String(row.bits) + " bits");
        const auto w = writeWav(row.channels, row.bits, "provider.wav");
        auto provider = arahost::FileAudioProvider::open(w.file);
        ASSERT_NE(provider, nullptr);
        ASSERT_EQ(provider->getNumSamples(), frames);

        for (const auto& [position, count] :
             {std::pair<int, int>{0, frames}, {12345, 40000}, {frames - 7, 7}, {3, 1}})
        {
            juce::AudioBuffer<float> got(row.channels, count);
            got.clear();
            std::vector<float*> channels(static_cast<size_t>(row.channels));
            for (int c = 0; c < row.channels; ++c)
                channels[static_cast<size_t>(c)] = c == 1 ? nullptr : got.getWritePointer(c);
            ASSERT_TRUE(provider->read(channels.data(), position, count));
            for (int c = 0; c < row.channels; ++c)
                for (int i = 0; i < count; ++i)
                    ASSERT_EQ(got.getSample(c, i),
                              c == 1 ? 0.0f : w.samples.getSample(c, position + i))
                        << "channel " << c << ", sample " << position + i;
        }
        std::vector<float> scratch(8);
        std::vector<float*> all(static_cast<size_t>(row.channels), scratch.data());
        EXPECT_FALSE(provider->read(all.data(), frames - 2, 4));
        w.file.deleteFile();
    }
}

// A header that claims more than the file holds: what is there reads exactly, the rest not.
TEST(FileAudioProvider, ATruncatedFileReadsWhatItHolds)
{
    const auto w = writeWav(2, 24, "truncated.wav");
    const auto held = frames - 1000;
    {
        const auto dataStart = w.file.getSize() - juce::int64{frames} * 6;
        juce::FileOutputStream out(w.file);
        ASSERT_TRUE(out.openedOk());
        out.setPosition(dataStart + juce::int64{held} * 6 + 4); // part of a frame past it
        out.truncate();
    }
    auto provider = arahost::FileAudioProvider::open(w.file);
    ASSERT_NE(provider, nullptr);
    EXPECT_EQ(provider->getNumSamples(), held);
    EXPECT_TRUE(provider->getWarning().isNotEmpty());
    juce::AudioBuffer<float> got(2, 500);
    ASSERT_TRUE(provider->read(got.getArrayOfWritePointers(), held - 500, 500));
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 500; ++i)
            ASSERT_EQ(got.getSample(c, i), w.samples.getSample(c, held - 500 + i));
    EXPECT_FALSE(provider->read(got.getArrayOfWritePointers(), held - 1, 2));
    w.file.deleteFile();
}

} // namespace

namespace
{

void putBigEndian(juce::MemoryOutputStream& out, juce::uint64 value, int bytes)
{
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
        out.writeByte(static_cast<char>((value >> shift) & 0xff));
}

// A mono AIFF of 4 silent frames, 16-bit unless told, with one more chunk before the samples.
juce::File aiffWith(const char* chunkId, const juce::MemoryBlock& chunk, int bits = 16)
{
    juce::MemoryOutputStream body;
    body.write("AIFF", 4);
    body.write("COMM", 4);
    putBigEndian(body, 18, 4);
    putBigEndian(body, 1, 2); // channels
    putBigEndian(body, 4, 4); // frames
    putBigEndian(body, static_cast<juce::uint32>(bits), 2);
    const unsigned char rate48k[10] = {0x40, 0x0e, 0xbb, 0x80, 0, 0, 0, 0, 0, 0};
    body.write(rate48k, sizeof(rate48k));
    body.write(chunkId, 4);
    putBigEndian(body, static_cast<juce::uint32>(chunk.getSize()), 4);
    body.write(chunk.getData(), chunk.getSize());
    if (chunk.getSize() % 2 != 0)
        body.writeByte(0);
    body.write("SSND", 4);
    putBigEndian(body, 8 + 8, 4);
    putBigEndian(body, 0, 8); // offset and block size
    putBigEndian(body, 0, 8); // the frames
    juce::MemoryOutputStream file;
    file.write("FORM", 4);
    putBigEndian(file, static_cast<juce::uint32>(body.getDataSize()), 4);
    file.write(body.getData(), body.getDataSize());
    // A name of this process's own: the test run starts every test as a process of its own, at
    // the same time as others that write such files.
    const auto path = juce::File::getSpecialLocation(juce::File::tempDirectory)
                          .getChildFile("provider-" + juce::String(::getpid()) + ".aiff");
    path.replaceWithData(file.getData(), file.getDataSize());
    return path;
}

// A count and that many entries of the given size, or fewer.
juce::MemoryBlock countedChunk(int count, int entries, int entryBytes)
{
    juce::MemoryOutputStream out;
    putBigEndian(out, static_cast<juce::uint32>(count), 2);
    for (int i = 0; i < entries * entryBytes; ++i)
        out.writeByte(0);
    return out.getMemoryBlock();
}

} // namespace

// The framework makes metadata for every comment or marker an AIFF counts, reading on past the
// chunk: a hundred bytes claiming 63,000 comments took seconds. A count the chunk cannot hold is
// refused; one it holds opens.
TEST(FileAudioProvider, AnAiffCountingMoreCommentsOrMarkersThanItHoldsIsRefused)
{
    const struct
    {
        const char* id;
        int count, entries, entryBytes;
        bool opens;
    } rows[] = {
        {"COMT", 63492, 3, 8, false}, {"MARK", 65535, 1, 8, false}, {"COMT", 0, 0, 8, true},
        {"COMT", 2, 2, 8, true},      {"MARK", 3, 3, 8, true},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(juce::String(row.id) + " counting " + juce::String(row.count));
        const auto file = aiffWith(row.id, countedChunk(row.count, row.entries, row.entryBytes));
        const auto provider = arahost::FileAudioProvider::open(file);
        EXPECT_EQ(provider != nullptr, row.opens);
        if (provider != nullptr)
        {
            EXPECT_EQ(provider->getNumSamples(), 4);
        }
    }
    const auto tooShort = aiffWith("MARK", juce::MemoryBlock(1, true));
    EXPECT_EQ(arahost::FileAudioProvider::open(tooShort), nullptr);
}

// The framework's AIFF reader decodes 8, 16, 24 and 32 bits per sample (found fuzzing): fewer
// than 8 make its frame zero bytes, 40 or 4160 it pads and skips, leaving the buffer as it was,
// and 53248 make a frame larger than its buffer, which it never gets past. Such files are refused.
TEST(FileAudioProvider, AnAiffOfBitsTheFrameworkDoesNotDecodeIsRefused)
{
    for (const auto& [bits, opens] : {std::pair{0, false},
                                      {4, false},
                                      {40, false},
                                      {4160, false},
                                      {53248, false},
                                      {8, true},
                                      {16, true},
                                      {24, true},
                                      {32, true}})
    {
        SCOPED_TRACE(bits);
        const auto provider =
            arahost::FileAudioProvider::open(aiffWith("COMT", countedChunk(0, 0, 8), bits));
        ASSERT_EQ(provider != nullptr, opens);
        if (provider != nullptr)
        {
            std::vector<float> samples(4, 1.0f);
            float* channels[] = {samples.data()};
            EXPECT_TRUE(provider->read(channels, 0, static_cast<int>(provider->getNumSamples())));
        }
    }
}
