#pragma once

namespace vorn
{

// Adds triangular (TPDF) dither of one 16-bit step to samples that 16-bit integers cannot hold
// as they are, before they are rounded to 16 bits, so that the rounding leaves noise rather than
// distortion. A sample that already is a 16-bit value, silence among them, stays as it is: a
// 16-bit recording still comes back bit for bit. The noise depends only on the frame's position
// in the file and the channel, so a file comes out the same however it is cut into blocks.
// Never pushes a sample that was within full scale beyond it. Any thread; no allocation.
void ditherTo16Bits(float* samples, int count, long long firstFrame, int channel);

} // namespace vorn
