#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace vornara
{

// Zero-filled room for a number of samples, or null when the memory is not there.
using SampleAllocator = std::function<std::unique_ptr<float[]>(size_t numSamples)>;

inline std::unique_ptr<float[]> allocateSamples(size_t numSamples)
{
    return std::unique_ptr<float[]>(new (std::nothrow) float[numSamples]());
}

// The decoded audio of one clip, kept in memory when it is small enough. Filled by the
// analysis thread, immutable once published.
struct AudioCache
{
    // One channel's samples. Its room is asked for without throwing, so that a clip the memory
    // cannot hold is read through the host instead of ending the host.
    class Channel
    {
    public:
        Channel(std::unique_ptr<float[]> room, size_t numSamples)
            : samples(std::move(room)), length(numSamples)
        {
        }

        float* data() { return samples.get(); }
        const float* data() const { return samples.get(); }
        size_t size() const { return length; }
        const float* begin() const { return samples.get(); }
        const float* end() const { return samples.get() + length; }
        float operator[](size_t i) const { return samples[i]; }

    private:
        std::unique_ptr<float[]> samples;
        size_t length;
    };

    long long numSamples = 0;
    std::vector<Channel> channels; // numSamples samples each, in source channel order
};

} // namespace vornara
