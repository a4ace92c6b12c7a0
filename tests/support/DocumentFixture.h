/*
 * Builds a host document around the plug-in's controller for GoogleTest cases and gives them
 * made-up audio, a clock moved by hand and a timer run by hand. A test adds a source, calls
 * analyse so the controller starts and finishes reading it, then looks at the plug-in's own
 * objects through plugIn. The clock and the tick count are shared state: a test that calls
 * timerCallback itself must count that tick too, or later scheduling ticks fall out of step.
 * Waiting for a reading takes real time, separate from the fixture's clock.
 */
#pragma once

#include "ara/ObjectsByRef.h"
#include "ara/VornAudioModification.h"
#include "ara/VornAudioSource.h"
#include "ara/VornDocumentController.h"
#include "platform/UserFolders.h"
#include "platform/ara/host/Document.h"
#include "platform/ara/host/MemoryAudioProvider.h"
#include "platform/ara/host/TestAudioProvider.h"
#include "tests/support/Patience.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace vorntest
{

// Audio made up on request, so a test can have a long clip without holding it.
class GeneratedProvider : public arahost::AudioProvider
{
public:
    GeneratedProvider(int channels, double rate, juce::int64 length, float level)
        : numChannels(channels), sampleRate(rate), numSamples(length), value(level)
    {
    }
    int getNumChannels() const override { return numChannels; }
    double getSampleRate() const override { return sampleRate; }
    juce::int64 getNumSamples() const override { return numSamples; }
    // Ignores the position and does not check the range against the length, since the value is the
    // same everywhere. Null channel pointers are skipped.
    bool read(float* const* channels, juce::int64, int count) override
    {
        for (int c = 0; c < numChannels; ++c)
            if (channels[c] != nullptr)
                std::fill(channels[c], channels[c] + count, value);
        return true;
    }

private:
    int numChannels;
    double sampleRate;
    juce::int64 numSamples;
    float value;
};

// A host document with the product's controller, whose clock the test moves by hand.
class DocumentFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        juce::File(juce::SystemStats::getEnvironmentVariable("XDG_CONFIG_HOME", {}))
            .deleteRecursively();
        vornplatform::logFile().deleteFile();
        document = std::make_unique<arahost::Document>(createARAFactory());
        // The clock captures the fixture, so TearDown drops the document while the captured member
        // still exists.
        controller()->setClock([this] { return now; });
    }

    void TearDown() override { document.reset(); }

    vornara::VornDocumentController* controller()
    {
        return vornara::controllerOf(document->getControllerRef());
    }

    // Needs at least one channel. The first sets the buffer's length, so no other may be longer,
    // and a shorter one leaves its tail unset.
    static std::shared_ptr<arahost::MemoryAudioProvider>
    memoryAudio(std::vector<std::vector<float>> channels, double rate = 1000.0)
    {
        juce::AudioBuffer<float> buffer(static_cast<int>(channels.size()),
                                        static_cast<int>(channels[0].size()));
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            std::copy(channels[static_cast<size_t>(c)].begin(),
                      channels[static_cast<size_t>(c)].end(), buffer.getWritePointer(c));
        return std::make_shared<arahost::MemoryAudioProvider>(std::move(buffer), rate);
    }

    arahost::Source addSource(std::shared_ptr<arahost::AudioProvider> audio,
                              std::optional<juce::String> name = juce::String("Take"),
                              bool access = true)
    {
        arahost::SourceOptions options;
        options.name = std::move(name);
        options.audio = std::move(audio);
        const auto source = document->createSource(options);
        if (access)
            document->enableSampleAccess(source, true);
        return source;
    }

    VornAudioSource* plugIn(arahost::Source s) { return vornara::objectOf(document->plugInRef(s)); }
    VornAudioModification* plugIn(arahost::Modification m)
    {
        return vornara::objectOf(document->plugInRef(m));
    }

    // Moves the clock on and runs timer ticks up to and including the next scheduling tick.
    void schedulingTick(juce::uint32 advanceMs = 0)
    {
        now += advanceMs;
        // From a count of 0 this runs five callbacks; after a first analyse has left the count at
        // 6 it runs four, 7 to 10.
        do
            controller()->timerCallback();
        while (++ticks % 5 != 0);
    }

    // Past the quiet period, one scheduling tick, then until the source's reading finished.
    void analyse(arahost::Source source)
    {
        schedulingTick(vornara::VornDocumentController::quietPeriodMs);
        // A failed assertion returns from this method only; the calling test goes on.
        ASSERT_TRUE(waitFor([&] { return !*plugIn(source)->reading; }));
        controller()->timerCallback();
        ++ticks;
    }

    template <typename Predicate>
    static bool waitFor(Predicate done, int timeoutMs = vorntest::patienceMs)
    {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        // The condition is tested before the deadline, so one that already holds succeeds even
        // with a timeout of 0.
        while (!done())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    static juce::StringArray logLines()
    {
        juce::StringArray lines;
        lines.addLines(vornplatform::logFile().loadFileAsString());
        lines.removeEmptyStrings();
        // Keeps what follows the first double space. A line without one becomes empty but stays in
        // the list, because empty lines were removed before this step.
        for (auto& line : lines)
            line = line.fromFirstOccurrenceOf("  ", false, false);
        return lines;
    }

    std::unique_ptr<arahost::Document> document;
    juce::uint32 now = 1000;
    int ticks = 0;
};

} // namespace vorntest
