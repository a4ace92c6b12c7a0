// The built VST3 across the sample rates and block sizes hosts use, re-prepared and opened and
// closed many times, through JUCE's own VST3 hosting.
//
// A block longer than the host declared in setupProcessing is not sent here: VST3 forbids it,
// and the framework's VST3 wrapper (JUCE 7.0.5) copies such a block into a scratch buffer of the
// declared size, past its end, before the processor is called. The processor's own handling of
// an over-long block is tested without the wrapper (processor_tests).
//
// Unbound, the plug-in is a pass-through, and a pass-through must give back the host's samples
// bit for bit (null tests and bypass comparisons rely on it). So "no subnormal out" means: no
// subnormal the host did not send. A subnormal the host sends comes back as it was; anything
// the plug-in made itself never is one, and never NaN or infinity.
#include "tests/hosts/Vst3Loading.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>

namespace
{

using vorntest::loadPlugin;

constexpr double rates[] = {44100.0, 48000.0, 96000.0, 192000.0};
constexpr int fixedBlockSizes[] = {1, 64, 250, 512, 1024, 4096};
constexpr int largestBlock = 4096;

// Sound with what trips up arithmetic mixed in: subnormals, the smallest normal number, full
// scale, negative zero and silence.
juce::AudioBuffer<float> testSignal(int channels, int length, std::mt19937& random)
{
    std::uniform_real_distribution<float> level(-1.0f, 1.0f);
    const float specials[] = {FLT_TRUE_MIN, -FLT_TRUE_MIN, FLT_MIN * 0.5f, -FLT_MIN * 0.25f,
                              FLT_MIN,      1.0f,          -1.0f,          -0.0f,
                              0.0f};
    juce::AudioBuffer<float> signal(channels, length);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
        {
            const auto pick = random() % 16;
            signal.setSample(c, i,
                             pick < std::size(specials) ? specials[pick] : level(random) * 1e-3f);
        }
    return signal;
}

// The first fault in the output, or an empty string.
std::string faultIn(const juce::AudioBuffer<float>& in, const juce::AudioBuffer<float>& out)
{
    for (int c = 0; c < out.getNumChannels(); ++c)
        for (int i = 0; i < out.getNumSamples(); ++i)
        {
            const float got = out.getSample(c, i), sent = in.getSample(c, i);
            const auto where = " at channel " + std::to_string(c) + ", sample " + std::to_string(i);
            if (!std::isfinite(got))
                return "not finite" + where;
            if (std::memcmp(&got, &sent, sizeof(float)) != 0)
                return std::fpclassify(got) == FP_SUBNORMAL ? "a subnormal of its own" + where
                                                            : "changed" + where;
        }
    return {};
}

// Runs one block through the plug-in; the fault it shows, or an empty string.
std::string runBlock(juce::AudioPluginInstance& plugin, int length, std::mt19937& random)
{
    const auto in = testSignal(2, length, random);
    auto out = in;
    juce::MidiBuffer midi;
    plugin.processBlock(out, midi);
    return faultIn(in, out);
}

TEST(Vst3Matrix, EveryRateAndBlockSizePassesTheAudioThroughUntouched)
{
    std::mt19937 random(2024);
    std::uniform_int_distribution<int> anySize(0, largestBlock);
    int cells = 0;
    for (const double rate : rates)
    {
        auto plugin = loadPlugin(rate, largestBlock);
        ASSERT_NE(plugin, nullptr);
        plugin->prepareToPlay(rate, largestBlock);

        std::vector<int> sizes(std::begin(fixedBlockSizes), std::end(fixedBlockSizes));
        sizes.push_back(0);
        for (int n = 0; n < 16; ++n)
            sizes.push_back(anySize(random));
        for (const int size : sizes)
        {
            const auto fault = runBlock(*plugin, size, random);
            ASSERT_EQ(fault, "") << rate << " Hz, block of " << size;
            ++cells;
        }
        plugin->releaseResources();
    }
    std::cout << "host matrix: " << cells << " cells passed\n";
}

TEST(Vst3Matrix, PreparedAgainWithoutReleasingInBetween)
{
    std::mt19937 random(7);
    auto plugin = loadPlugin(44100.0, 512);
    ASSERT_NE(plugin, nullptr);
    plugin->prepareToPlay(44100.0, 512);
    EXPECT_EQ(runBlock(*plugin, 512, random), "");

    for (const double rate : rates)
    {
        SCOPED_TRACE(rate);
        for (const int prepared : {64, 512, 2048})
        {
            plugin->prepareToPlay(rate, prepared); // no releaseResources in between
            EXPECT_EQ(runBlock(*plugin, prepared, random), "") << "prepared for " << prepared;
            EXPECT_EQ(runBlock(*plugin, prepared / 2, random), "") << "prepared for " << prepared;
        }
    }
    plugin->releaseResources();
}

// Fifty instances one after another, each prepared, played, its state read back and restored;
// the state is the same bytes in every one.
TEST(Vst3Matrix, FiftyOpenCloseCyclesKeepTheStateByteIdentical)
{
    std::mt19937 random(50);
    juce::MemoryBlock first;
    for (int cycle = 0; cycle < 50; ++cycle)
    {
        SCOPED_TRACE(cycle);
        const double rate = rates[cycle % std::size(rates)];
        auto plugin = loadPlugin(rate, 256);
        ASSERT_NE(plugin, nullptr);
        plugin->prepareToPlay(rate, 256);
        ASSERT_EQ(runBlock(*plugin, 256, random), "");

        juce::MemoryBlock saved;
        plugin->getStateInformation(saved);
        ASSERT_GT(saved.getSize(), 0u);
        if (cycle == 0)
            first = saved;
        EXPECT_EQ(saved, first);

        plugin->setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
        juce::MemoryBlock again;
        plugin->getStateInformation(again);
        EXPECT_EQ(again, saved);
        ASSERT_EQ(runBlock(*plugin, 100, random), "");
        plugin->releaseResources();
    }
}

} // namespace
