/*
 * Exercises the processor without any ARA host: the layouts it accepts, the audio it passes
 * through, what it tells a host about itself, its bypass parameter and the line it logs on
 * creation. Tests build their own processors, so no parameter or layout carries over from one to
 * the next. Where audio is processed, the order is that of a host: layout, prepareToPlay, a run of
 * processBlock calls, releaseResources. The log file is the one thing shared, and it is deleted
 * before its lines are counted.
 */
#include "platform/UserFolders.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <random>
#include <regex>

namespace
{

using juce::AudioChannelSet;

// Builds a layout of exactly one input and one output bus; layouts with other bus counts have to
// be put together by hand.
juce::AudioProcessor::BusesLayout layout(const AudioChannelSet& in, const AudioChannelSet& out)
{
    juce::AudioProcessor::BusesLayout l;
    l.inputBuses.add(in);
    l.outputBuses.add(out);
    return l;
}

// As many channels as a clip may have, so that a bounce of a wider clip keeps them all.
TEST(Processor, AcceptsMatchingLayoutsOfOneToEightChannels)
{
    struct Row
    {
        juce::AudioProcessor::BusesLayout layout;
        bool accepted;
        const char* name;
    };
    // JUCE refuses a layout whose bus counts differ from the processor's own before it asks the
    // plug-in, so these two cover the framework's half of the check.
    juce::AudioProcessor::BusesLayout noBuses;
    juce::AudioProcessor::BusesLayout outputOnly;
    outputOnly.outputBuses.add(AudioChannelSet::stereo());

    // A layout passes when input and output are the same set of 1 to 8 channels. The disabled pair
    // matches as well but has 0 channels, so it shows that equality alone is not enough.
    const std::vector<Row> rows{
        {layout(AudioChannelSet::mono(), AudioChannelSet::mono()), true, "mono to mono"},
        {layout(AudioChannelSet::stereo(), AudioChannelSet::stereo()), true, "stereo to stereo"},
        {layout(AudioChannelSet::mono(), AudioChannelSet::stereo()), false, "mono to stereo"},
        {layout(AudioChannelSet::stereo(), AudioChannelSet::mono()), false, "stereo to mono"},
        {layout(AudioChannelSet::createLCR(), AudioChannelSet::createLCR()), true,
         "three channels"},
        {layout(AudioChannelSet::quadraphonic(), AudioChannelSet::quadraphonic()), true, "four"},
        {layout(AudioChannelSet::discreteChannels(8), AudioChannelSet::discreteChannels(8)), true,
         "eight"},
        {layout(AudioChannelSet::discreteChannels(9), AudioChannelSet::discreteChannels(9)), false,
         "nine"},
        {layout(AudioChannelSet::stereo(), AudioChannelSet::quadraphonic()), false,
         "stereo to four"},
        {layout(AudioChannelSet::disabled(), AudioChannelSet::disabled()), false, "disabled"},
        {noBuses, false, "no buses"},
        {outputOnly, false, "no input bus"},
    };
    // One processor serves all rows, because checking a layout does not apply it.
    VornProcessor processor;
    for (const auto& row : rows)
        EXPECT_EQ(processor.checkBusesLayoutSupported(row.layout), row.accepted) << row.name;
}

TEST(Processor, DefaultBusesAreStereoInputAndOutput)
{
    VornProcessor processor;
    // These two are ASSERTs because the lines below dereference bus 0 of each direction.
    ASSERT_EQ(processor.getBusCount(true), 1);
    ASSERT_EQ(processor.getBusCount(false), 1);
    EXPECT_EQ(processor.getBus(true, 0)->getName(), "Input");
    EXPECT_EQ(processor.getBus(false, 0)->getName(), "Output");
    EXPECT_EQ(processor.getBus(true, 0)->getDefaultLayout(), AudioChannelSet::stereo());
    EXPECT_TRUE(processor.getBus(false, 0)->isEnabledByDefault());
}

// Unbound, the audio passes through untouched, bypassed or not, in blocks of any size, even one
// twice as long as prepared.
TEST(Processor, UnboundPassesAudioThroughBitForBit)
{
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
    for (const int channels : {1, 2})
        for (const bool bypassed : {false, true})
        {
            // A new processor for each combination, which then keeps its state through all six
            // block sizes, so a small block is followed by larger ones and the other way round.
            VornProcessor processor;
            const auto set = channels == 1 ? AudioChannelSet::mono() : AudioChannelSet::stereo();
            // The layout has to be set before prepareToPlay; the default is stereo, which would
            // not match a mono buffer.
            ASSERT_TRUE(processor.setBusesLayout(layout(set, set)));
            processor.setBypassed(bypassed);
            processor.prepareToPlay(48000.0, 1024);

            juce::MidiBuffer midi;
            for (const int n : {1, 7, 512, 1024, 333, 2048})
            {
                juce::AudioBuffer<float> buffer(channels, n);
                for (int c = 0; c < channels; ++c)
                    for (int i = 0; i < n; ++i)
                        buffer.setSample(c, i, sample(random));
                // The smallest normal float is about 1.18e-38, so arithmetic that flushes
                // subnormals would turn 1e-40 into zero and fail the byte comparison.
                buffer.setSample(0, 0, 1e-40f); // a subnormal passes untouched too
                // Taken before the call, since processBlock works on the buffer in place.
                juce::AudioBuffer<float> original(buffer);
                processor.processBlock(buffer, midi);
                for (int c = 0; c < channels; ++c)
                    EXPECT_EQ(0, std::memcmp(buffer.getReadPointer(c), original.getReadPointer(c),
                                             sizeof(float) * static_cast<size_t>(n)))
                        << channels << " channels, bypassed " << bypassed << ", block " << n;
            }
            processor.releaseResources();
        }
}

TEST(Processor, IdentityAndPrograms)
{
    VornProcessor processor;
    EXPECT_EQ(processor.getName(), "ZR Tarrow");
    EXPECT_FALSE(processor.acceptsMidi());
    EXPECT_FALSE(processor.producesMidi());
    EXPECT_EQ(processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE(processor.isBoundToHost());
    // Every program a host can list has a name (the VST3 validator's program list test).
    EXPECT_EQ(processor.getNumPrograms(), 1);
    EXPECT_EQ(processor.getProgramName(0), "ZR Tarrow");
    // Program 3 does not exist and the name is fixed, so both calls must leave everything as it
    // was.
    processor.setCurrentProgram(3);
    processor.changeProgramName(0, "renamed");
    EXPECT_EQ(processor.getCurrentProgram(), 0);
    EXPECT_EQ(processor.getProgramName(0), "ZR Tarrow");
}

TEST(Processor, BypassParameter)
{
    VornProcessor processor;
    auto* parameter = dynamic_cast<juce::AudioParameterBool*>(processor.getBypassParameter());
    ASSERT_NE(parameter, nullptr);
    // Hosts find saved automation by the parameter's ID, so a changed ID would cut existing
    // sessions off from it.
    EXPECT_EQ(parameter->getParameterID(), "bypass");
    EXPECT_EQ(parameter->getVersionHint(), 1);
    EXPECT_EQ(parameter->getName(100), "Bypass");
    EXPECT_FALSE(parameter->get());
    EXPECT_EQ(processor.getParameters().size(), 1);

    // The host's bypass and the editor's toggle move the same parameter.
    parameter->setValueNotifyingHost(1.0f);
    EXPECT_TRUE(processor.isBypassed());
    processor.setBypassed(false);
    EXPECT_FALSE(parameter->get());
}

// Writes values and gesture ends into one list of texts, so that a single comparison checks both
// what was sent and in which order.
struct GestureRecorder : juce::AudioProcessorListener
{
    juce::StringArray events;
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float value) override
    {
        events.add("value " + juce::String(value));
    }
    // Pure virtual in the listener interface, so it needs a body although nothing is recorded
    // here.
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int) override
    {
        events.add("begin");
    }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int) override
    {
        events.add("end");
    }
};

TEST(Processor, SetBypassedAlwaysSendsAGestureButOnlyChangesWhenNeeded)
{
    VornProcessor processor;
    GestureRecorder recorder;
    processor.addListener(&recorder);

    // A new processor is not bypassed, so this sets the value it already has: the gesture is sent
    // with no value between its ends.
    processor.setBypassed(false);
    EXPECT_EQ(recorder.events, juce::StringArray({"begin", "end"}));

    recorder.events.clear();
    processor.setBypassed(true);
    EXPECT_EQ(recorder.events, juce::StringArray({"begin", "value 1", "end"}));
    EXPECT_TRUE(processor.isBypassed());

    // The recorder is declared after the processor and so destroyed before it; left registered,
    // the processor would keep a pointer to a dead object.
    processor.removeListener(&recorder);
}

int countCreationLines()
{
    juce::StringArray lines;
    lines.addLines(vornplatform::logFile().loadFileAsString());
    int count = 0;
    for (const auto& line : lines)
        count += line.contains("plug-in created (build ") ? 1 : 0;
    return count;
}

TEST(Processor, EveryInstanceLogsExactlyOneCreationLine)
{
    vornplatform::logFile().deleteFile();
    {
        // The three are destroyed before the count, so a creation line wrongly written on
        // destruction would show up as well.
        VornProcessor a, b, c;
    }
    EXPECT_EQ(countCreationLines(), 3);

    juce::StringArray lines;
    lines.addLines(vornplatform::logFile().loadFileAsString());
#ifdef VORN_BUILD_STAMP
    // A fuzzing build names itself by a fixed text (no regex characters in it).
    const std::string stamp = VORN_BUILD_STAMP;
#else
    // The day takes two places, the first of them a space for 1 to 9, hence the space inside the
    // brackets.
    const std::string stamp =
        "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 1-3][0-9] [0-9]{4} "
        "[0-2][0-9]:[0-5][0-9]:[0-5][0-9]";
#endif
    // The whole first line has to match. In this regex grammar a dot does not match a carriage
    // return, so one left at the end needs its own optional place.
    const std::regex form("[0-9]{1,2}:[0-9]{2}:[0-9]{2}  plug-in created \\(build " + stamp +
                          "\\), running as .+ code.*\r?");
    EXPECT_TRUE(std::regex_match(lines[0].toStdString(), form)) << lines[0];
}

} // namespace
