#pragma once

// Rules of ARA that a host (or the plug-in) can break: using an object after it was destroyed,
// mixing objects of two documents, reading a destroyed source. Each broken rule is reported
// here instead of running into undefined behaviour; the offending call then does nothing.
namespace arahost
{

// Any thread; never allocates. Debug builds stop at an assertion; every build counts the
// report and keeps its text (a string literal) so tests can check that the rule is enforced.
void reportMisuse(const char* what) noexcept;

int misuseCount() noexcept;
const char* lastMisuse() noexcept;

} // namespace arahost
