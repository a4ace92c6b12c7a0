/*
 * Checks exportVorns and exportFileName on their own, without a processor or a document. The clip
 * helper builds a valid input whose read function supplies made-up audio, a test changes what it
 * needs, and the result and the files in the folder are then examined. Audio is pulled chunk by
 * chunk through that read function, so its return value decides whether an export succeeds. A
 * failed export must report its message, list no files and leave the folder as it was.
 */
#include "engine/Gate.h"
#include "processor/TrimmedExport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace
{

class Export : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Inside this test process's own temporary home, so parallel runs never share it.
        folder =
            juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile("exports");
        // The folder is removed and not just emptied, so a successful export also shows that the
        // folder gets created.
        folder.deleteRecursively();
    }
    void TearDown() override { folder.deleteRecursively(); }

    // A clip whose every sample is value, with a log of the reads.
    vorn::ExportInput clip(long long start, long long end, float value = 0.5f, int channels = 2)
    {
        // The single segment covers the whole clip, so the gate changes nothing but the fades at
        // the two ends. A fade of 1 ms is 48 samples at 48 kHz.
        vorn::ExportInput in;
        in.sampleRate = 48000.0;
        in.numChannels = channels;
        in.regionStart = start;
        in.regionEnd = end;
        in.segments = {{start, end}};
        in.fadeMs = 1.0f;
        in.playbackStart = 12.5;
        in.name = "Take";
        in.folder = folder;
        // The function holds a pointer to the fixture for its log, so the input must not be used
        // after the test. A test that puts in its own read function gets no log.
        in.read = [this, value, channels](float* const* dest, long long, int count)
        {
            reads.push_back(count);
            for (int c = 0; c < channels; ++c)
                std::fill(dest[c], dest[c] + count, value);
            return true;
        };
        return in;
    }

    std::unique_ptr<juce::AudioFormatReader> openWritten(const juce::String& path)
    {
        juce::WavAudioFormat wav;
        return std::unique_ptr<juce::AudioFormatReader>(
            wav.createReaderFor(new juce::FileInputStream(juce::File(path)), true));
    }

    juce::File folder;
    // Frame counts in the order the reads were made. Nothing clears the list between exports, so a
    // test that compares it should export once.
    std::vector<int> reads;
};

TEST_F(Export, RefusesWhatCannotBeExportedWithTheUsersMessage)
{
    const auto noAudio = juce::String("There is no audio to export yet.");
    struct Row
    {
        const char* name;
        std::function<void(vorn::ExportInput&)> change;
        juce::String error;
    };
    // A file cannot have children, so asking for a folder below it makes creation fail. It sits
    // beside the export folder, which keeps it out of the file count.
    const juce::File blocker = folder.getSiblingFile("vorn-export-blocker");
    blocker.replaceWithText("a file where the folder should be");
    const std::vector<Row> rows{
        {"no read function", [](auto& in) { in.read = nullptr; }, noAudio},
        {"no channels", [](auto& in) { in.numChannels = 0; }, noAudio},
        {"no sample rate", [](auto& in) { in.sampleRate = 0.0; }, noAudio},
        {"no segment in the clip",
         [](auto& in) {
             // Neither segment touches the clip of 100 to 5000: ends are exclusive, so the first
             // stops just before it and the second begins right after it.
             in.segments = {{0, 100}, {5000, 6000}};
         },
         "Nothing is above the threshold, so there is nothing to export."},
        {"no segments at all", [](auto& in) { in.segments.clear(); },
         "Nothing is above the threshold, so there is nothing to export."},
        {"folder cannot be made", [&](auto& in) { in.folder = blocker.getChildFile("Vorn"); },
         "Could not create " + blocker.getChildFile("Vorn").getFullPathName()},
        {"a read fails",
         [](auto& in) { in.read = [](float* const*, long long, int) { return false; }; },
         "Could not write Take vorn.wav"},
    };
    for (const auto& row : rows)
    {
        // Each row starts from a valid input and spoils one thing, so the message can be traced to
        // that change.
        auto in = clip(100, 5000);
        row.change(in);
        const auto result = vorn::exportVorns(in);
        EXPECT_EQ(result.error, row.error) << row.name;
        EXPECT_TRUE(result.files.isEmpty()) << row.name;
        // A negative start marks a result without an export; a successful one carries the clip's
        // own playbackStart.
        EXPECT_EQ(result.playbackStart, -1.0) << row.name;
        EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles), 0) << row.name;
    }
    blocker.deleteFile();
}

TEST_F(Export, WritesTheWholeClipIn16384FrameChunksAs24BitWav)
{
    auto in = clip(1000, 41000);
    const auto result = vorn::exportVorns(in);
    ASSERT_EQ(result.error, "");
    // The clip has 41000 - 1000 = 40000 frames: two full chunks make 32768 and 7232 are left for
    // the last.
    EXPECT_EQ(reads, (std::vector<int>{16384, 16384, 7232}));
    ASSERT_EQ(result.files.size(), 1);
    EXPECT_EQ(result.files[0], folder.getChildFile("Take vorn.wav").getFullPathName());
    EXPECT_EQ(result.seconds, 40000.0 / 48000.0);
    EXPECT_EQ(result.playbackStart, 12.5);

    const auto reader = openWritten(result.files[0]);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->lengthInSamples, 40000);
    EXPECT_EQ(reader->bitsPerSample, 24u);
    EXPECT_EQ(reader->sampleRate, 48000.0);
    EXPECT_EQ(reader->numChannels, 2u);
    // Only the file itself is left in the folder.
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles), 1);
}

TEST_F(Export, FileHoldsTheGatedClipAtTheClipsPositions)
{
    auto in = clip(-200, 3000, 0.5f, 1);
    in.segments = {{-500, 100}, {1000, 2000}, {2900, 9000}};
    const auto result = vorn::exportVorns(in);
    ASSERT_EQ(result.error, "");

    std::vector<float> expected(3200, 0.5f);
    // Segments that reach past the clip are cut to it: -500 becomes -200 and 9000 becomes 3000.
    // The clip starts before the source, so the first of its 3200 samples is number -200, and the
    // gate must be given that position.
    const std::vector<vorn::Segment> clipped{{-200, 100}, {1000, 2000}, {2900, 3000}};
    vorn::applyGate(expected.data(), 3200, -200, clipped, 48);

    const auto reader = openWritten(result.files[0]);
    ASSERT_NE(reader, nullptr);
    juce::AudioBuffer<float> written(1, 3200);
    ASSERT_TRUE(reader->read(&written, 0, 3200, 0, true, false));
    // The tolerance of 1 / 2^23 is one step of a 24-bit sample.
    for (int i = 0; i < 3200; ++i)
        ASSERT_NEAR(written.getSample(0, i), expected[static_cast<size_t>(i)], 1.0 / (1 << 23))
            << i;
}

TEST_F(Export, FileNamesDropCharactersFilesCannotHold)
{
    const std::vector<std::pair<juce::String, juce::String>> table{
        {"Take 3: vocal?", "Take 3 vocal vorn.wav"},
        {"  /\\:*?\"<>|  ", "vorn vorn.wav"},
        {"", "vorn vorn.wav"},
        {juce::String::fromUTF8("Brücke é"), juce::String::fromUTF8("Brücke é vorn.wav")},
    };
    for (const auto& [name, file] : table)
        EXPECT_EQ(vorn::exportFileName(name), file) << name;
}

TEST_F(Export, ExportingAgainReplacesTheFileButAFailedExportLeavesItAlone)
{
    auto loud = clip(0, 1000, 0.5f);
    ASSERT_EQ(vorn::exportVorns(loud).error, "");
    // The second clip has the same name but half the length, so the length alone tells which
    // export the file holds.
    auto quiet = clip(0, 500, 0.25f);
    const auto second = vorn::exportVorns(quiet);
    ASSERT_EQ(second.error, "");
    EXPECT_EQ(openWritten(second.files[0])->lengthInSamples, 500);

    // A read failure in the second chunk: the earlier file stays whole, no partial file remains.
    auto failing = clip(0, 40000);
    // 40000 frames take three reads. The first succeeds and the second returns false, so the
    // export fails when it already has audio to write. The old file still has to hold 500 samples,
    // which means new audio cannot go straight into the final file.
    int calls = 0;
    failing.read = [&calls](float* const* channels, long long, int count)
    {
        for (int c = 0; c < 2; ++c)
            std::fill(channels[c], channels[c] + count, 0.1f);
        return ++calls < 2;
    };
    EXPECT_EQ(vorn::exportVorns(failing).error, "Could not write Take vorn.wav");
    EXPECT_EQ(openWritten(second.files[0])->lengthInSamples, 500);
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles), 1);
}

// Away from the fades an export holds the clip's own samples: every channel, and 24-bit
// integers exactly, the largest ones included; a float export keeps what is beyond full scale.
TEST_F(Export, KeepsEveryChannelAndEverySampleAsItWas)
{
    struct Row
    {
        int channels;
        vorn::SampleFormat format;
        unsigned bits;
    };
    for (const auto row :
         {Row{1, vorn::SampleFormat::int24, 24}, Row{7, vorn::SampleFormat::int24, 24},
          Row{8, vorn::SampleFormat::int24, 24}, Row{3, vorn::SampleFormat::float32, 32}})
    {
        SCOPED_TRACE(row.channels);
        // Values differ by channel and position, so a swapped channel or a shifted read would
        // show. In 24 bits, channel 0 starts at 8388607, the largest value, and channel 1 at
        // position 3 is 8388607 - 1 - 3000 = 8385606; a float holds such integers exactly. The
        // float values begin at 1.5, beyond full scale.
        const auto value = [&](int c, long long i)
        {
            if (row.format == vorn::SampleFormat::float32)
                return 1.5f - 0.25f * static_cast<float>(c) - 0.001f * static_cast<float>(i % 7);
            return static_cast<float>(8388607 - c - 1000 * (i % 5)) / 8388608.0f;
        };
        auto in = clip(0, 20000, 0.0f, row.channels);
        in.format = row.format;
        in.read = [&](float* const* dest, long long from, int count)
        {
            for (int c = 0; c < row.channels; ++c)
                for (int i = 0; i < count; ++i)
                    dest[c][i] = value(c, from + i);
            return true;
        };
        const auto result = vorn::exportVorns(in);
        ASSERT_EQ(result.error, "");
        // The largest 24-bit value does not count as clipped, and neither do float samples above
        // 1.0, since a float file can hold them.
        EXPECT_EQ(result.clippedSamples, 0);

        const auto reader = openWritten(result.files[0]);
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->numChannels, static_cast<unsigned>(row.channels));
        EXPECT_EQ(reader->bitsPerSample, row.bits);
        juce::AudioBuffer<float> written(row.channels, 20000);
        ASSERT_TRUE(reader->read(&written, 0, 20000, 0, true, true));
        for (int c = 0; c < row.channels; ++c)
            for (int i = 100; i < 19900; ++i)
                ASSERT_EQ(written.getSample(c, i), value(c, i)) << c << " " << i;
    }
}

} // namespace
