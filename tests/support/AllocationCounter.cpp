// Replaces the process's allocation functions for the renderer tests; the real work is done by
// glibc's own entry points. Counting costs one thread-local flag test per call.
#include "tests/support/AllocationCounter.h"

// The sanitizers bring allocation functions of their own: under them nothing is replaced and
// nothing is counted; the ordinary build's run does the counting.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VORN_SANITIZED 1
#endif
#endif

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace
{

// Counts allocation and release calls, not bytes, made by threads that have switched counting on.
// The C functions and the C++ operators note each request in process-wide totals and in the
// calling thread's own tallies, then pass the work to glibc's `__libc_` functions. Calling those
// directly, not `malloc` or `free`, keeps one `new` from being counted twice. Nothing resets the
// tallies, so a measurement is the difference between readings taken before and after the code
// under test.
thread_local bool counting = false;
thread_local long long allocatedHere = 0;
thread_local long long freedHere = 0;
// Atomic because several counting threads may add at once. The constant initialisers matter too:
// allocations can arrive before dynamic initialisation, and these need no constructor to have run.
std::atomic<long long> allocationCount{0};
std::atomic<long long> releaseCount{0};

} // namespace

namespace vorntest::allocations
{

void countOnThisThread(bool shouldCount)
{
    // Affects the calling thread only. A block allocated while this is off but freed while it is
    // on adds a release with no matching allocation, so the two counts need not balance.
    counting = shouldCount;
}

long long allocated()
{
    return allocationCount;
}

long long freed()
{
    return releaseCount;
}

long long allocatedOnThisThread()
{
    return allocatedHere;
}

long long freedOnThisThread()
{
    return freedHere;
}

} // namespace vorntest::allocations

#if !VORN_SANITIZED

extern "C"
{
    void* __libc_malloc(std::size_t size);
    void __libc_free(void* block);
    void* __libc_calloc(std::size_t count, std::size_t size);
    void* __libc_realloc(void* block, std::size_t size);
    void* __libc_memalign(std::size_t alignment, std::size_t size);
}

namespace
{

// Runs before the request is attempted, so an allocation that fails is counted as well.
void noteAllocation()
{
    if (counting)
    {
        ++allocationCount;
        ++allocatedHere;
    }
}

void noteRelease(const void* block)
{
    // Freeing null releases nothing, so it isn't counted.
    if (counting && block != nullptr)
    {
        ++releaseCount;
        ++freedHere;
    }
}

void* allocateOrThrow(std::size_t size)
{
    noteAllocation();
    // `operator new` must return a non-null pointer even for size 0, while `malloc(0)` may return
    // null, so an empty request becomes one byte.
    if (void* block = __libc_malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}

void* allocateAlignedOrThrow(std::size_t size, std::align_val_t alignment)
{
    noteAllocation();
    if (void* block = __libc_memalign(static_cast<std::size_t>(alignment), size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}

void release(void* block)
{
    // One path serves plain and aligned blocks, since glibc frees both from the pointer alone.
    noteRelease(block);
    __libc_free(block);
}

} // namespace

extern "C"
{
    void* malloc(std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_malloc(size);
    }

    void free(void* block) noexcept
    {
        release(block);
    }

    void* calloc(std::size_t count, std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_calloc(count, size);
    }

    void* realloc(void* block, std::size_t size) noexcept
    {
        // A resize counts as one allocation plus one release, even if the block stays in place;
        // `realloc(nullptr, 64)` adds only the allocation.
        noteAllocation();
        noteRelease(block);
        return __libc_realloc(block, size);
    }

    void* memalign(std::size_t alignment, std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_memalign(alignment, size);
    }

    void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_memalign(alignment, size);
    }

    int posix_memalign(void** result, std::size_t alignment, std::size_t size) noexcept
    {
        noteAllocation();
        *result = __libc_memalign(alignment, size);
        return *result != nullptr ? 0 : ENOMEM;
    }
}

void* operator new(std::size_t size)
{
    return allocateOrThrow(size);
}

void* operator new[](std::size_t size)
{
    return allocateOrThrow(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    // Bypasses `allocateOrThrow` because this form reports failure by returning null.
    noteAllocation();
    return __libc_malloc(size == 0 ? 1 : size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return __libc_malloc(size == 0 ? 1 : size);
}

void* operator new(std::size_t size, std::align_val_t alignment)
{
    return allocateAlignedOrThrow(size, alignment);
}

void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return allocateAlignedOrThrow(size, alignment);
}

void operator delete(void* block) noexcept
{
    release(block);
}

void operator delete[](void* block) noexcept
{
    release(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    release(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
    release(block);
}

void operator delete(void* block, std::align_val_t) noexcept
{
    release(block);
}

void operator delete[](void* block, std::align_val_t) noexcept
{
    release(block);
}

// The size and alignment go unused here, as `release` needs only the pointer.
void operator delete(void* block, std::size_t, std::align_val_t) noexcept
{
    release(block);
}

void operator delete[](void* block, std::size_t, std::align_val_t) noexcept
{
    release(block);
}

#endif
