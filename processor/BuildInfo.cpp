/*
 * Puts together the log line for a new instance from two facts settled when this source is
 * compiled: its build stamp and its processor architecture.
 */
#include "processor/BuildInfo.h"

namespace vornbuild
{

juce::String buildStamp()
{
#ifdef VORN_BUILD_STAMP
    return VORN_BUILD_STAMP;
#else
    // Changes only when this source is recompiled, so an incremental build can keep an older
    // stamp.
    return juce::String(__DATE__) + " " + __TIME__;
#endif
}

juce::String architectureText()
{
#if JUCE_MAC && (defined(__x86_64__) || defined(_M_X64))
    // The Mac cases must come first, since the general tests below would match as well and lose
    // the Rosetta hint.
    return "Intel (x86_64) code, i.e. Rosetta or an Intel Mac";
#elif JUCE_MAC && (defined(__aarch64__) || defined(__arm64__))
    return "Apple silicon (arm64) code, i.e. native on an Apple silicon Mac";
#elif defined(__x86_64__) || defined(_M_X64)
    return "Intel (x86_64) code";
#elif defined(__aarch64__) || defined(_M_ARM64)
    return "ARM (arm64) code";
#elif defined(__i386__) || defined(_M_IX86)
    return "Intel (x86) code";
#else
    return "unknown architecture";
#endif
}

juce::String creationLine()
{
    return "plug-in created (build " + buildStamp() + "), running as " + architectureText();
}

} // namespace vornbuild
