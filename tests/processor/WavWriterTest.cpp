#include "processor/WavWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

// The samples of a one-channel file of the given format, as the integers it stores, and how
// many the writer clipped.
std::vector<juce::int32> written(const std::vector<float>& samples, vorn::SampleFormat format,
                                 long long& clipped)
{
    juce::MemoryOutputStream out;
    vorn::WavWriter writer(out, 48000.0, 1, format, static_cast<long long>(samples.size()));
    const float* channel = samples.data();
    EXPECT_TRUE(writer.writeHeader());
    EXPECT_TRUE(writer.write(&channel, static_cast<int>(samples.size())));
    EXPECT_TRUE(writer.finish());
    clipped = writer.getClippedSamples();

    const int bytes = format == vorn::SampleFormat::int16 ? 2 : 3;
    const auto* data = static_cast<const unsigned char*>(out.getData()) + 44;
    std::vector<juce::int32> values;
    for (size_t i = 0; i < samples.size(); ++i, data += bytes)
    {
        juce::uint32 v = 0;
        for (int b = 0; b < bytes; ++b)
            v |= static_cast<juce::uint32>(data[b]) << (8 * b + 32 - 8 * bytes);
        values.push_back(static_cast<juce::int32>(v) >> (32 - 8 * bytes));
    }
    return values;
}

// Rounding is half to even, and exactly the samples that would round beyond the range are
// clipped and counted; not a number is silence.
TEST(WavWriter, RoundsHalfToEvenAndClipsExactlyWhatLeavesTheRange)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row
    {
        vorn::SampleFormat format;
        double scale;
        std::vector<double> in; // in steps of the format
        std::vector<juce::int32> out;
        long long clipped;
    };
    const std::vector<Row> rows{
        {vorn::SampleFormat::int24,
         8388608.0,
         {0.0, 2.5, 3.5, -2.5, 4194304.0, 8388607.0, 8388607.5, 8388608.0, -8388608.0, -8388609.0,
          inf, -inf, nan},
         {0, 2, 4, -2, 4194304, 8388607, 8388607, 8388607, -8388608, -8388608, 8388607, -8388608,
          0},
         5},
        {vorn::SampleFormat::int16,
         32768.0,
         {0.5, 1.5, 32767.0, 32767.49, 32767.5, -32768.0, -32768.5, -32768.51, -40000.0},
         {0, 2, 32767, 32767, 32767, -32768, -32768, -32768, -32768},
         3},
    };
    for (const auto& row : rows)
    {
        std::vector<float> samples;
        for (const auto steps : row.in)
            samples.push_back(static_cast<float>(steps / row.scale));
        long long clipped = 0;
        EXPECT_EQ(written(samples, row.format, clipped), row.out);
        EXPECT_EQ(clipped, row.clipped);
    }
}

} // namespace
