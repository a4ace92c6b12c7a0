/*
 * Checks exporting the displayed clip from a bound processor, from the host document to the WAV
 * file on disk. A test adds a source and a region, gives the region to the playback renderer, runs
 * the analysis, and then calls exportCurrent; leaving out a step gives the matching error text.
 * The written file is read back and compared with the source samples put through applyGate. Export
 * folder and file names are shared between exports, so the folder is cleared before each test.
 */
#include "engine/Gate.h"
#include "platform/UserFolders.h"
#include "tests/processor/BoundProcessorFixture.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{

class ExportCurrent : public vorntest::BoundProcessorFixture
{
protected:
    void SetUp() override
    {
        BoundProcessorFixture::SetUp();
        vornplatform::exportFolder().deleteRecursively();
    }

    // Returns an empty buffer when the file cannot be opened, since the fatal gtest checks cannot
    // be used in a function that returns a value. Callers notice through their check of the sample
    // count. The reader owns the stream, and the true argument deletes it if opening fails.
    static juce::AudioBuffer<float> readBack(const juce::String& path)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader(
            wav.createReaderFor(new juce::FileInputStream(juce::File(path)), true));
        EXPECT_NE(reader, nullptr);
        if (reader == nullptr)
            return {};
        EXPECT_EQ(reader->bitsPerSample, 24u);
        juce::AudioBuffer<float> audio(static_cast<int>(reader->numChannels),
                                       static_cast<int>(reader->lengthInSamples));
        reader->read(&audio, 0, audio.getNumSamples(), 0, true, true);
        return audio;
    }

    int filesWritten() const
    {
        return vornplatform::exportFolder().getNumberOfChildFiles(juce::File::findFiles);
    }
};

// Two sounds with a gap: at 1 kHz, sound at 100..199 and 600..699 (0.5), silence elsewhere.
std::vector<float> twoSounds(size_t length)
{
    // length must be at least 700, as the second fill writes up to sample 699 without checking.
    std::vector<float> samples(length, 0.0f);
    std::fill(samples.begin() + 100, samples.begin() + 200, 0.5f);
    std::fill(samples.begin() + 600, samples.begin() + 700, 0.5f);
    return samples;
}

TEST_F(ExportCurrent, SaysWhyNothingCanBeExported)
{
    bind({true, false, false});
    EXPECT_EQ(processor->exportCurrent().error, "Select a clip and press play first.");

    auto& instance = bind({true, false, false});
    // 0.001 is -60 dB, below the default threshold of -45 dB, so the analysis finds nothing to
    // keep. Before it has run, the same clip gives the "Still reading" error instead.
    const auto source = addSource(memoryAudio({std::vector<float>(1000, 0.001f)}));
    const auto region = addRegion(source, 0.0, 1.0);
    instance.addToPlaybackRenderer(region);
    EXPECT_EQ(processor->exportCurrent().error, "Still reading the audio. Try again in a moment.");

    analyse(source);
    const auto result = processor->exportCurrent();
    EXPECT_EQ(result.error, "Nothing is above the threshold, so there is nothing to export.");
    EXPECT_TRUE(result.files.isEmpty());
    EXPECT_EQ(filesWritten(), 0);
}

// The file is always trimmed: switching trimming off or bypassing the plug-in only changes
// what plays.
TEST_F(ExportCurrent, WritesTheClipGatedLikePlaybackInBothModes)
{
    auto& instance = bind({true, false, false});
    const auto samples = twoSounds(1000);
    const auto source = addSource(memoryAudio({samples, samples}));
    // The clip starts 0.05 s into the source and lasts 0.9 s, which is samples 50 to 950 at 1 kHz.
    // Its name holds two characters that the file name has to drop.
    const auto region = addRegion(source, 3.0, 0.9, juce::String("Take 3: vocal?"), 0.05);
    instance.addToPlaybackRenderer(region);
    analyse(source);

    struct Row
    {
        bool allSilences, trimOn, bypassed;
    };
    // The last two rows switch trimming off and bypass the plug-in; their files must match those
    // of the first two.
    for (const auto row : {Row{false, true, false}, Row{true, true, false},
                           Row{false, false, false}, Row{true, true, true}})
    {
        const bool allSilences = row.allSilences;
        SCOPED_TRACE(testing::Message()
                     << "trim on " << row.trimOn << ", bypassed " << row.bypassed);
        auto c = processor->getControls();
        c.allSilences = allSilences;
        c.trimOn = row.trimOn;
        // Without pre-roll and tail the kept segments are exactly the two sounds. The silence
        // between them is 400 ms, far longer than the 20 ms gap, so it splits them when
        // allSilences is on.
        c.preRollMs = 0.0f;
        c.tailMs = 0.0f;
        c.gapMs = 20.0f;
        c.fadeMs = 3.0f;
        processor->setControls(c);
        processor->setBypassed(row.bypassed);

        const auto result = processor->exportCurrent();
        ASSERT_EQ(result.error, "");
        EXPECT_EQ(juce::File(result.files[0]).getFileName(), "Take 3 vocal vorn.wav");
        EXPECT_EQ(result.playbackStart, 3.0);
        EXPECT_DOUBLE_EQ(result.seconds, 0.9);

        // Clip is source samples 50..950; kept: one segment in "Ends only", two in "All".
        const std::vector<vorn::Segment> kept =
            allSilences ? std::vector<vorn::Segment>{{100, 200}, {600, 700}}
                        : std::vector<vorn::Segment>{{100, 700}};
        std::vector<float> expected(samples.begin() + 50, samples.begin() + 950);
        // The segments count from the start of the source, so applyGate is told that the first of
        // the 900 samples is number 50. The fade of 3 ms is 3 samples at 1 kHz.
        vorn::applyGate(expected.data(), 900, 50, kept, 3);

        // The tolerance of 1 / 2^22 is two steps of a 24-bit sample, which leaves room for
        // rounding on writing.
        const auto written = readBack(result.files[0]);
        ASSERT_EQ(written.getNumSamples(), 900);
        ASSERT_EQ(written.getNumChannels(), 2);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 900; ++i)
                ASSERT_NEAR(written.getSample(ch, i), expected[static_cast<size_t>(i)],
                            1.0 / (1 << 22))
                    << "all " << allSilences << " sample " << i;
        EXPECT_EQ(filesWritten(), 1) << "the second export replaced the first";
    }
}

// A clip starting before the source: zeros first, from memory and through the host's reads.
TEST_F(ExportCurrent, AClipStartingBeforeTheSourceBeginsWithSilence)
{
    const auto limit = vornara::VornDocumentController::maxCachedSamples;
    struct Row
    {
        const char* name;
        std::shared_ptr<arahost::AudioProvider> audio;
        bool inMemory;
    };
    const std::vector<Row> rows{
        {"in memory", std::make_shared<vorntest::GeneratedProvider>(1, 48000.0, 96000, 0.5f), true},
        {"through the reader",
         std::make_shared<vorntest::GeneratedProvider>(1, 48000.0, limit + 1, 0.5f), false},
    };
    for (const auto& row : rows)
    {
        auto& instance = bind({true, false, false});
        const auto source = addSource(row.audio);
        // At 48 kHz the clip begins 12000 samples before the source and is 24000 long, so its
        // first half has no source audio behind it.
        const auto region = addRegion(source, 0.0, 0.5, juce::String("Early"), -0.25);
        instance.addToPlaybackRenderer(region);
        analyse(source);
        ASSERT_EQ(plugIn(source)->copyCache() != nullptr, row.inMemory) << row.name;

        auto c = processor->getControls();
        // The source's 0.5 is about -6 dB, well above this threshold.
        c.thresholdDb = -20.0f;
        processor->setControls(c);
        const auto result = processor->exportCurrent();
        ASSERT_EQ(result.error, "") << row.name;
        const auto written = readBack(result.files[0]);
        ASSERT_EQ(written.getNumSamples(), 24000) << row.name;
        for (int i = 0; i < 12000; ++i)
            ASSERT_EQ(written.getSample(0, i), 0.0f) << row.name << " " << i;
        // Looks 1000 samples, about 21 ms, past the start of the sound to stay clear of the
        // fade-in.
        EXPECT_NEAR(written.getSample(0, 12000 + 1000), 0.5f, 1e-6) << row.name;
        document->destroySource(source);
    }
}

} // namespace
