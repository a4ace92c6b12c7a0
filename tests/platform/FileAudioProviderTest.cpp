#include "platform/ara/host/FileAudioProvider.h"

#include <gtest/gtest.h>

#include <random>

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
