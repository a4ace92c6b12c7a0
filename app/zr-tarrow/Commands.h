#pragma once

#include "CommandLine.h"

namespace zrtarrow
{

// Each returns the process's exit code: 0 on success, 1 when the input or output is refused
// or fails (the reason went to standard error).
int runRender(const Options& options);
int runExport(const Options& options);
int runAnalyse(const Options& options);
int runPrintSettings(const Options& options);

// "zr-tarrow: " and the message, on standard error.
void reportError(const juce::String& message);
// "zr-tarrow: warning: " and the message, on standard error.
void reportWarning(const juce::String& message);

} // namespace zrtarrow
