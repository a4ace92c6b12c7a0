#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace zrtarrow
{

// zr-tarrow edit [FILES...]: the app's window with the recordings on the track, or with the
// project when one is given; returns once the window is closed, or soon after interrupted()
// turns true. 1 without a display.
int runEdit(const juce::StringArray& files, std::function<bool()> interrupted);

} // namespace zrtarrow
