/*
 * Turns a display snapshot into a one-item menu and opens it; the text of missingReason decides
 * whether the item carries the suggested value or is disabled.
 */
#include "waveview/ThresholdMenu.h"

namespace vornwave
{

namespace
{

const char* const itemText = "Set from this clip's noise floor";

// Why the item is disabled, or empty when it is not.
juce::String missingReason(const VornDisplay& display)
{
    if (!display.hasRegion)
        return "no clip is shown";
    // This must come before the suggestion is read below. thresholdMenu relies on it too: an empty
    // reason is its only check before it reads the value.
    if (!display.suggestion)
        return "the clip is still being read";
    return juce::String::fromUTF8(vorn::describe(display.suggestion->missing));
}

} // namespace

juce::PopupMenu thresholdMenu(const VornDisplay& display, std::function<void(float)> setThreshold)
{
    juce::PopupMenu::Item item;
    item.itemID = 1;
    const auto reason = missingReason(display);
    if (reason.isEmpty())
    {
        const float thresholdDb = display.suggestion->thresholdDb;
        // Written as the knob writes it, -52.3 dB, whatever the C library's locale.
        item.text =
            juce::String(itemText) + " (" + juce::String(static_cast<double>(thresholdDb)) + " dB)";
        // The value is captured by copy, so the item sets the number it shows even if the display
        // has changed since.
        item.action = [set = std::move(setThreshold), thresholdDb] { set(thresholdDb); };
    }
    else
    {
        item.text = juce::String(itemText) + " (" + reason + ")";
        item.isEnabled = false;
    }
    juce::PopupMenu menu;
    menu.addItem(std::move(item));
    return menu;
}

void showThresholdMenu(juce::Component& owner, juce::PopupMenu menu)
{
    menu.showMenuAsync(juce::PopupMenu::Options()
                           .withTargetComponent(&owner)
                           .withMousePosition()
                           .withDeletionCheck(owner));
}

} // namespace vornwave
