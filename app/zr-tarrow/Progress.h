#pragma once

#include <juce_core/juce_core.h>

namespace zrtarrow
{

// One self-overwriting line on standard error, shown only when that is a terminal and the
// user did not ask for quiet.
class Progress
{
public:
    explicit Progress(bool quiet);
    ~Progress();

    void show(const juce::String& text);
    void done();

private:
    bool enabled;
    bool showing = false;
};

} // namespace zrtarrow
