#pragma once

#include "processor/VornEditorHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vornwave
{

// The context menu of the Threshold knob and of the threshold line: one item that sets the
// threshold the shown clip's own noise floor suggests, or, disabled, says why there is none.
// setThreshold gets the value in dB and must push it as any change of the control is pushed.
juce::PopupMenu thresholdMenu(const VornDisplay& display, std::function<void(float)> setThreshold);

// Opens the menu at the mouse; it closes without acting if `owner` goes meanwhile.
void showThresholdMenu(juce::Component& owner, juce::PopupMenu menu);

} // namespace vornwave
