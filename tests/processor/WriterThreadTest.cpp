#include "processor/WriterThread.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Blocks of uneven lengths, longer and shorter than a slot, whose samples count up from 0.
std::vector<std::vector<float>> countingBlocks(const std::vector<int>& lengths)
{
    std::vector<std::vector<float>> blocks;
    float next = 0.0f;
    for (const int length : lengths)
    {
        blocks.emplace_back();
        for (int i = 0; i < length; ++i)
            blocks.back().push_back(next++);
    }
    return blocks;
}

} // namespace

// What goes in comes out in order, whole, however the blocks fall across the slots.
TEST(WriterThread, WritesEverySampleInOrder)
{
    std::vector<float> written;
    vorn::WriterThread thread(1, 64,
                              [&written](const float* const* channels, int numFrames)
                              {
                                  written.insert(written.end(), channels[0],
                                                 channels[0] + numFrames);
                                  return true;
                              });
    const auto blocks = countingBlocks({1, 64, 65, 300, 7, 0, 128, 3});
    size_t total = 0;
    for (const auto& block : blocks)
    {
        const float* channels[] = {block.data()};
        EXPECT_TRUE(thread.write(channels, static_cast<int>(block.size())));
        total += block.size();
    }
    ASSERT_TRUE(thread.finish());
    ASSERT_EQ(written.size(), total);
    for (size_t i = 0; i < written.size(); ++i)
        ASSERT_EQ(written[i], static_cast<float>(i));
}

// A failed write is reported to the caller's next write and to finish, and nothing after it is
// handed to the writer. Left without finish (an export giving up), the thread ends and writes
// at most what was queued.
TEST(WriterThread, AFailureStopsTheWritingAndIsReported)
{
    int calls = 0;
    {
        vorn::WriterThread thread(2, 16,
                                  [&calls](const float* const*, int)
                                  {
                                      ++calls;
                                      return calls < 3;
                                  });
        std::vector<float> samples(16, 0.5f);
        const float* channels[] = {samples.data(), samples.data()};
        bool refused = false;
        for (int i = 0; i < 200 && !refused; ++i)
            refused = !thread.write(channels, 16);
        EXPECT_TRUE(refused);
        EXPECT_FALSE(thread.finish());
    }
    EXPECT_EQ(calls, 3);

    int written = 0;
    {
        std::vector<float> samples(16, 0.5f);
        const float* channels[] = {samples.data()};
        vorn::WriterThread thread(1, 16,
                                  [&written](const float* const*, int)
                                  {
                                      ++written;
                                      return true;
                                  });
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(thread.write(channels, 16));
    }
    EXPECT_LE(written, 3);
}
