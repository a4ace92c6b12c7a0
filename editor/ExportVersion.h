#pragma once

#include "processor/VornEditorHost.h"

#include <juce_core/juce_core.h>

// A count that grows whenever the file an export of the displayed clip would write may have
// changed: another clip, range, envelope or controls, or a change the display does not show
// yet. The envelope is recognised by its owner, not its address, so a new one at a freed one's
// address still counts, and no count is ever used for two states. Message thread only.
class ExportVersion
{
public:
    // Takes the display's state; the count grows when it differs from the last one taken.
    void update(const VornDisplay& display);
    // A change the next display will show, such as a control the user just set.
    void bump() { ++count; }
    juce::uint64 current() const { return count; }

private:
    bool seen = false;
    bool hasRegion = false;
    juce::String clipId;
    long long regionStart = 0, regionEnd = 0;
    double sampleRate = 0.0;
    std::weak_ptr<const vorn::Envelope> envelope;
    vorn::Controls controls;
    juce::uint64 count = 1;
};
