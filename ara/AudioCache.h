#pragma once

#include <vector>

namespace vornara
{

// The decoded audio of one clip, kept in memory when it is small enough. Filled by the
// analysis thread, immutable once published.
struct AudioCache
{
    long long numSamples = 0;
    std::vector<std::vector<float>> channels; // numSamples samples each, in source channel order
};

} // namespace vornara
