#pragma once

#include "engine/Envelope.h"

#include <memory>
#include <vector>

namespace zrtarrow
{

// An envelope's peaks over ever coarser blocks of its steps (16, 256, 4096...), so that a pixel
// spanning minutes of a clip reads a few dozen values instead of every millisecond.
class EnvelopePeaks
{
public:
    explicit EnvelopePeaks(std::shared_ptr<const vorn::Envelope> envelope);

    const vorn::Envelope& getEnvelope() const { return *envelope; }
    // The loudest step in [from, to), limited to the envelope; 0 when empty.
    float peak(long long from, long long to) const;

    static constexpr long long blockFactor = 16;

private:
    std::shared_ptr<const vorn::Envelope> envelope;
    std::vector<std::vector<float>> blocks; // blocks[i]: peaks of 16^(i+1) steps each
};

} // namespace zrtarrow
