// The built VST3 as a DAW with ARA uses it: recordings on tracks, each track's own instance
// bound to the one document as the track's playback renderer, left to read and analyse them in
// its own time, and the tracks then played offline through their instances. What each plays must
// be, sample for sample, what zr-tarrow renders from the same recordings, so the bundle users
// install trims exactly as the tool does.
#include "BuiltTools.h"
#include "tests/hosts/AraHostSession.h"
#include "tests/support/AllocationCounter.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <iostream>
#include <iterator>
#include <thread>

namespace
{

using vorntest::araBlockSize;
using vorntest::araRate;
using vorntest::AraSession;
using vorntest::AraTrack;
using vorntest::loadPlugin;
using vorntest::Recording;
namespace allocations = vorntest::allocations;

constexpr double rate = araRate;
constexpr int blockSize = araBlockSize;

// Exact, with no tolerance: room tone that was merely turned down does not count as silence.
bool allZero(const juce::AudioBuffer<float>& audio)
{
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            if (audio.getSample(c, i) != 0.0f)
                return false;
    return true;
}

// Compares audio with the stretch of track that begins at from, which must hold at least as many
// channels and samples. An empty buffer matches anything, so callers that might have one check its
// size too.
bool sameAs(const juce::AudioBuffer<float>& audio, const juce::AudioBuffer<float>& track,
            juce::int64 from)
{
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            if (audio.getSample(c, i) != track.getSample(c, static_cast<int>(from) + i))
                return false;
    return true;
}

bool writeFloatWav(const juce::File& file, const juce::AudioBuffer<float>& audio)
{
    juce::WavAudioFormat wav;
    auto stream = std::make_unique<juce::FileOutputStream>(file);
    if (!stream->openedOk())
        return false;
    // The writer takes over the stream only if it is created, so the unique_ptr lets go of it
    // after the null check and still frees it on failure.
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(stream.get(), rate, audio.getNumChannels(), 32, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release();
    return writer->writeFromAudioSampleBuffer(audio, 0, audio.getNumSamples());
}

// The whole file, or an empty buffer; float tells whether it holds float samples.
juce::AudioBuffer<float> readWav(const juce::File& file, double& fileRate, bool& isFloat)
{
    juce::WavAudioFormat wav;
    // With true as second argument the stream is deleted even when no reader can be made, so
    // nothing leaks on the early return. That return leaves fileRate and isFloat as the caller set
    // them.
    std::unique_ptr<juce::AudioFormatReader> reader(
        wav.createReaderFor(new juce::FileInputStream(file), true));
    if (reader == nullptr)
        return {};
    fileRate = reader->sampleRate;
    isFloat = reader->usesFloatingPointData && reader->bitsPerSample == 32;
    juce::AudioBuffer<float> audio(static_cast<int>(reader->numChannels),
                                   static_cast<int>(reader->lengthInSamples));
    reader->read(&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

// Both hosts start from the default controls.
juce::File freshFolder(const juce::String& name)
{
    juce::File(juce::SystemStats::getEnvironmentVariable("XDG_CONFIG_HOME", {}))
        .getChildFile("Pelwick/Vorn.settings")
        .deleteFile();
    const auto folder =
        juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile(name);
    folder.createDirectory();
    return folder;
}

// The recording as a float WAV that reads back exactly as the plug-in reads it; false if not.
bool writeExactly(const Recording& recording, const juce::File& file)
{
    if (!writeFloatWav(file, recording.audio))
        return false;
    double fileRate = 0.0;
    bool isFloat = false;
    const auto back = readWav(file, fileRate, isFloat);
    return isFloat && back.getNumSamples() == recording.length() &&
           sameAs(back, recording.audio, 0);
}

// The plug-in reads after a quiet spell following the last edit, in the background: a clip
// counts as analysed once its leading room tone plays as silence and its first burst as
// recorded (a clip not analysed yet plays ungated, one not read yet plays silent).
bool analysed(AraTrack& track, const juce::AudioBuffer<float>& input, size_t clip)
{
    const auto* recording = track.getRecordings()[clip];
    const auto start = track.startOf(clip);
    const auto burst =
        start + recording->firstBurst.getStart() + recording->firstBurst.getLength() / 2;
    return allZero(track.play(input, start, blockSize)) &&
           sameAs(track.play(input, burst, blockSize), input, burst);
}

bool allAnalysed(AraTrack& track, const juce::AudioBuffer<float>& input)
{
    for (size_t i = 0; i < track.getRecordings().size(); ++i)
        if (!analysed(track, input, i))
            return false;
    return true;
}

TEST(Vst3AraTrack, PlaysTheTrackTrimmedAsZrTarrowRendersIt)
{
    const auto folder = freshFolder("ara-track");
    ASSERT_TRUE(folder.isDirectory());

    // A mono take, then a stereo one: each length off the block and envelope grids.
    const Recording first("first take", 1, {{0.3, 0.0}, {0.45, 440.0}}, 1.0, 37, 1);
    const Recording second("second take", 2, {{0.4, 220.0}, {0.25, 0.0}}, 0.7, 11, 2);
    const auto firstFile = folder.getChildFile("first take.wav");
    const auto secondFile = folder.getChildFile("second take.wav");
    for (const auto& [recording, file] : std::vector<std::pair<const Recording*, juce::File>>{
             {&first, firstFile}, {&second, secondFile}})
        ASSERT_TRUE(writeExactly(*recording, file))
            << "the recording must reach zr-tarrow exactly as the plug-in reads it: "
            << file.getFullPathName();

    // zr-tarrow works meanwhile, in a process of its own with the same home.
    const auto outFile = folder.getChildFile("track.wav");
    juce::ChildProcess zrTarrow;
    ASSERT_TRUE(
        zrTarrow.start(juce::StringArray{VORN_ZR_TARROW, "render", "-o", outFile.getFullPathName(),
                                         firstFile.getFullPathName(), secondFile.getFullPathName()},
                       juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        << VORN_ZR_TARROW;

    auto plugin = loadPlugin(rate, blockSize);
    ASSERT_NE(plugin, nullptr);
    ASSERT_TRUE(plugin->getPluginDescription().hasARAExtension);
    AraSession session({plugin.get()}, {{&first, &second}});
    ASSERT_TRUE(session.getProblem().isEmpty()) << session.getProblem();
    EXPECT_EQ(session.getFactoryID(), "com.orrelaudio.vorn.arafactory");
    auto& track = session.track(0);
    const auto input = track.untrimmed();

    const std::vector<const Recording*> clips{&first, &second};
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + 120000.0;
    while (!allAnalysed(track, input))
    {
        if (juce::Time::getMillisecondCounterHiRes() > deadline)
        {
            juce::String state;
            for (size_t i = 0; i < clips.size(); ++i)
                state << "\n  " << clips[i]->name << ": read up to sample "
                      << clips[i]->readUpTo.load() << " of " << clips[i]->length()
                      << (analysed(track, input, i) ? ", trimmed" : ", not trimmed");
            FAIL() << "waited 120 s for the plug-in to read both clips and play them "
                      "trimmed "
                      "(leading room tone silent, first burst as recorded):"
                   << state;
        }
        juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
    }
    const auto played = track.play(input, 0, static_cast<int>(track.getLength()));

    const auto report = zrTarrow.readAllProcessOutput();
    zrTarrow.waitForProcessToFinish(10000);
    ASSERT_EQ(zrTarrow.getExitCode(), 0u) << report;
    double fileRate = 0.0;
    bool isFloat = false;
    const auto rendered = readWav(outFile, fileRate, isFloat);
    ASSERT_EQ(rendered.getNumChannels(), 2) << report;
    ASSERT_EQ(rendered.getNumSamples(), track.getLength()) << report;
    EXPECT_EQ(fileRate, rate);
    ASSERT_TRUE(isFloat) << "float recordings come back as float";

    int differing = 0;
    juce::String firstDifference;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < played.getNumSamples(); ++i)
            if (played.getSample(c, i) != rendered.getSample(c, i) && differing++ == 0)
                firstDifference << "channel " << c << ", sample " << i << " ("
                                << (i < track.startOf(1) ? "first" : "second")
                                << " clip): the plug-in played " << played.getSample(c, i)
                                << ", zr-tarrow rendered " << rendered.getSample(c, i)
                                << ", the recording has " << input.getSample(c, i);
    EXPECT_EQ(differing, 0) << "the first at " << firstDifference;
}

// JUCE 7.0.5's VST3 wrapper copies the input bus's channel map, and the std::vector in it, in
// every block (ClientBufferMapperData::setUpInputChannels, juce_VST3Common.h); from 7.0.6 on it
// takes the map by reference. Nothing the plug-in does reaches that copy but having an input.
constexpr long long wrapperAllocationsPerBlock = JUCE_VERSION < 0x070006 ? 1 : 0;

// What one track played beside what zr-tarrow rendered from its recordings, block by block.
struct TrackComparison
{
    long long blocks = 0, differing = 0;
    long long sounding = 0, silent = 0; // blocks with sound in zr-tarrow's; those played silent
    juce::String firstDifference;
};

TrackComparison compare(const juce::AudioBuffer<float>& played,
                        const juce::AudioBuffer<float>& rendered)
{
    TrackComparison result;
    for (int start = 0; start < played.getNumSamples(); start += blockSize, ++result.blocks)
    {
        const auto end = juce::jmin(played.getNumSamples(), start + blockSize);
        bool differs = false, playedSound = false, renderedSound = false;
        for (int c = 0; c < 2; ++c)
            for (int i = start; i < end; ++i)
            {
                const auto p = played.getSample(c, i);
                const auto r = rendered.getSample(juce::jmin(c, rendered.getNumChannels() - 1), i);
                playedSound = playedSound || p != 0.0f;
                renderedSound = renderedSound || r != 0.0f;
                if (p != r && result.firstDifference.isEmpty())
                    result.firstDifference << "channel " << c << ", sample " << i
                                           << ": the plug-in played " << p
                                           << ", zr-tarrow rendered " << r;
                differs = differs || p != r;
            }
        result.differing += differs ? 1 : 0;
        result.sounding += renderedSound ? 1 : 0;
        result.silent += renderedSound && !playedSound ? 1 : 0;
    }
    return result;
}

// Eight tracks bounced at once, as a DAW renders a project on a thread per track: each track an
// instance of its own on the one document, one recording on two tracks (a duplicated track).
// Every track must play what zr-tarrow renders from its recording, and the audio threads touch
// the heap only where the framework's VST3 wrapper does.
TEST(Vst3AraTrack, EightTracksOnEightThreadsPlayAsZrTarrowRendersThem)
{
    const auto folder = freshFolder("ara-tracks");
    ASSERT_TRUE(folder.isDirectory());

    // Mono and stereo takes, each length off the block and envelope grids.
    const Recording takes[]{
        {"take 1", 1, {{0.3, 0.0}, {0.45, 440.0}}, 1.0, 37, 1},
        {"take 2", 2, {{0.4, 220.0}, {0.25, 0.0}}, 0.7, 11, 2},
        {"take 3", 2, {{0.5, 0.0}}, 0.8, 123, 3},
        {"take 4", 2, {{0.2, 330.0}, {0.3, 0.0}, {0.2, 550.0}}, 0.6, 5, 4},
        {"take 5", 1, {{0.35, 0.0}, {0.35, 110.0}}, 0.9, 301, 5},
        {"take 6", 2, {{0.6, 660.0}}, 0.75, 77, 6},
        {"take 7", 2, {{0.25, 0.0}, {0.4, 880.0}}, 0.65, 200, 7},
    };
    constexpr size_t takeCount = std::size(takes);
    // Track 8 plays take 3 again.
    constexpr size_t sharedTake = 2;
    std::vector<std::vector<const Recording*>> trackTakes;
    for (const auto& take : takes)
        trackTakes.push_back({&take});
    trackTakes.push_back({&takes[sharedTake]});

    // zr-tarrow renders every take meanwhile, each in a process of its own with the same home.
    std::vector<std::unique_ptr<juce::ChildProcess>> renders;
    std::vector<juce::File> renderFiles;
    for (const auto& take : takes)
    {
        const auto file = folder.getChildFile(take.name + ".wav");
        ASSERT_TRUE(writeExactly(take, file))
            << "the recording must reach zr-tarrow exactly as the plug-in reads it: "
            << file.getFullPathName();
        renderFiles.push_back(folder.getChildFile(take.name + " trimmed.wav"));
        renders.push_back(std::make_unique<juce::ChildProcess>());
        ASSERT_TRUE(renders.back()->start(
            juce::StringArray{VORN_ZR_TARROW, "render", "-o", renderFiles.back().getFullPathName(),
                              file.getFullPathName()},
            juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            << VORN_ZR_TARROW;
    }

    std::vector<std::unique_ptr<juce::AudioPluginInstance>> plugins;
    std::vector<juce::AudioPluginInstance*> instances;
    for (size_t t = 0; t < trackTakes.size(); ++t)
    {
        plugins.push_back(loadPlugin(rate, blockSize));
        ASSERT_NE(plugins.back(), nullptr);
        instances.push_back(plugins.back().get());
    }
    AraSession session(instances, trackTakes);
    ASSERT_TRUE(session.getProblem().isEmpty()) << session.getProblem();
    std::vector<juce::AudioBuffer<float>> inputs;
    for (size_t t = 0; t < session.trackCount(); ++t)
        inputs.push_back(session.track(t).untrimmed());

    // Every track's clip trimmed, as heard on the message thread, before the bounce; a track
    // that never gets there is bounced all the same, to say what it plays.
    std::vector<bool> trimmed(session.trackCount(), false);
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + 120000.0;
    while (std::find(trimmed.begin(), trimmed.end(), false) != trimmed.end() &&
           juce::Time::getMillisecondCounterHiRes() < deadline)
    {
        for (size_t t = 0; t < session.trackCount(); ++t)
            trimmed[t] = trimmed[t] || allAnalysed(session.track(t), inputs[t]);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
    }

    // The bounce: every track from its start on its own thread, the threads let go together.
    std::vector<juce::AudioBuffer<float>> played;
    for (size_t t = 0; t < session.trackCount(); ++t)
        played.emplace_back(2, static_cast<int>(session.track(t).getLength()));
    std::atomic<size_t> ready{0};
    std::atomic<bool> go{false};
    const auto allocatedBefore = allocations::allocated();
    const auto freedBefore = allocations::freed();
    {
        std::vector<std::thread> threads;
        for (size_t t = 0; t < session.trackCount(); ++t)
            threads.emplace_back(
                [&, t]
                {
                    juce::AudioBuffer<float> block(2, blockSize);
                    juce::MidiBuffer midi;
                    midi.ensureSize(256);
                    ++ready;
                    while (!go)
                        std::this_thread::yield();
                    allocations::countOnThisThread(true);
                    session.track(t).playInto(inputs[t], 0, played[t], block, midi);
                    allocations::countOnThisThread(false);
                });
        while (ready < threads.size())
            std::this_thread::yield();
        go = true;
        for (auto& thread : threads)
            thread.join();
    }
    const auto allocated = allocations::allocated() - allocatedBefore;
    const auto freed = allocations::freed() - freedBefore;

    long long blocks = 0;
    juce::String faults;
    for (size_t t = 0; t < session.trackCount(); ++t)
    {
        const auto take = t < takeCount ? t : sharedTake;
        auto& render = *renders[take];
        const auto report = render.readAllProcessOutput();
        render.waitForProcessToFinish(10000);
        ASSERT_EQ(render.getExitCode(), 0u) << report;
        double fileRate = 0.0;
        bool isFloat = false;
        const auto rendered = readWav(renderFiles[take], fileRate, isFloat);
        ASSERT_EQ(rendered.getNumSamples(), played[t].getNumSamples()) << report;
        ASSERT_TRUE(fileRate == rate && isFloat) << "float recordings come back as float";

        const auto comparison = compare(played[t], rendered);
        blocks += comparison.blocks;
        if (comparison.differing > 0 || !trimmed[t])
            faults << "\n  track " << static_cast<int>(t + 1) << " (" << takes[take].name
                   << (t != take ? ", also on track " + juce::String(take + 1) : juce::String())
                   << "): " << (trimmed[t] ? "trimmed" : "never trimmed") << " before the bounce, "
                   << comparison.differing << " of " << comparison.blocks
                   << " blocks unlike zr-tarrow's, " << comparison.silent << " of its "
                   << comparison.sounding << " blocks with sound silent; first at "
                   << comparison.firstDifference;
    }
    EXPECT_TRUE(faults.isEmpty()) << faults;
    // Allocations only count where the allocator is ours: not under the sanitizers.
    EXPECT_LE(allocated, blocks * wrapperAllocationsPerBlock)
        << "allocations on the audio threads in " << blocks << " blocks";
    EXPECT_LE(freed, blocks * wrapperAllocationsPerBlock)
        << "frees on the audio threads in " << blocks << " blocks";
    std::cout << "8 tracks bounced on 8 threads: " << blocks << " blocks, " << allocated
              << " allocations and " << freed << " frees on the audio threads\n";
}

} // namespace
