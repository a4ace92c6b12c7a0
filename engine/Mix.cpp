#include "engine/Mix.h"

namespace vorn
{

// The loader picks the widest version the processor runs (GNU indirect functions, Linux only).
#if defined(__linux__) && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
__attribute__((target_clones("avx2", "default")))
#endif
void mixInto(float* __restrict dest, const float* __restrict source, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        dest[i] += source[i];
}

} // namespace vorn
