#pragma once

namespace vorntest
{

// How long a test waits for work on another thread or the message loop: long enough for a
// sanitizer build on a machine whose cores are busy. A wait ends as soon as its condition holds,
// so only a failing test pays for it.
constexpr int patienceMs = 120000;

} // namespace vorntest
