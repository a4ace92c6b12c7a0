#pragma once

namespace vorntest
{

// Counts heap allocations and releases made on the threads that ask for it, through every way
// in: operator new and delete (replaced for this test binary) and the C allocation functions
// underneath them, which the framework's buffers and arrays call directly.
namespace allocations
{

void countOnThisThread(bool shouldCount);
long long allocated(); // allocations and reallocations on counting threads
long long freed();     // releases and reallocations of a block on counting threads
// The same, of the calling thread alone (while it counted), so threads counting at once can
// tell their own.
long long allocatedOnThisThread();
long long freedOnThisThread();

} // namespace allocations

} // namespace vorntest
