// One line per message on standard error, so standard output stays the product's own.
#include "Commands.h"

#include <cstdio>

namespace zrtarrow
{

void reportError(const juce::String& message)
{
    std::fprintf(stderr, "zr-tarrow: %s\n", message.toRawUTF8());
}

void reportWarning(const juce::String& message)
{
    std::fprintf(stderr, "zr-tarrow: warning: %s\n", message.toRawUTF8());
}

} // namespace zrtarrow
