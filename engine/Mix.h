#pragma once

namespace vorn
{

// Adds count samples of source into dest, in place: how a track's clips are mixed. Where the
// processor has wider vector instructions than the build may assume, they are used.
void mixInto(float* dest, const float* source, int count) noexcept;

} // namespace vorn
