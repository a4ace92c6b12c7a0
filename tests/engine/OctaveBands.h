#pragma once

// The spectrum of noise by octave bands, to compare two noises by ear's measure. Plain C++, no
// framework.

#include "engine/Segment.h"

#include <vector>

namespace spectrum
{

// Power per octave band, the bands centred on 62.5 Hz times powers of two up to the last that
// ends below half the sample rate, averaged over Hann-windowed frames of 4096 samples, half
// overlapping, that lie wholly inside one of the pieces. Frames with more than twice the median
// frame's power are left out: a breath in a pause is not its noise floor.
std::vector<double> octaveBands(const std::vector<float>& samples,
                                const std::vector<vorn::Segment>& pieces, double sampleRate);

// The mean square of the same frames, unwindowed: the noise's level.
double meanSquare(const std::vector<float>& samples, const std::vector<vorn::Segment>& pieces);

} // namespace spectrum
