/*
 * Keeps one status line on a terminal: each call overwrites the last, and finishing or destruction
 * erases it.
 */
#include "Progress.h"

#include <cstdio>
#include <unistd.h>

namespace zrtarrow
{

Progress::Progress(bool quiet) : enabled(!quiet && isatty(STDERR_FILENO) != 0) {}

Progress::~Progress()
{
    done();
}

void Progress::show(const juce::String& text)
{
    if (!enabled)
        return;
    // Erasing to the line's end first keeps a shorter text from leaving the tail of a longer one.
    std::fprintf(stderr, "\r\033[K%s", text.toRawUTF8());
    std::fflush(stderr);
    showing = true;
}

void Progress::done()
{
    if (showing)
        std::fprintf(stderr, "\r\033[K");
    showing = false;
}

} // namespace zrtarrow
