/*
 * Decides at mouseDown whether the press belongs to the menu, then withholds its drag, release and
 * double-click from the slider too, which never saw that press begin.
 */
#include "editor/MenuKnob.h"

void MenuKnob::mouseDown(const juce::MouseEvent& e)
{
    menuPress = e.mods.isPopupMenu() && onMenu != nullptr && isEnabled();
    if (menuPress)
        onMenu();
    else
        juce::Slider::mouseDown(e);
}

void MenuKnob::mouseDrag(const juce::MouseEvent& e)
{
    if (!menuPress)
        juce::Slider::mouseDrag(e);
}

void MenuKnob::mouseUp(const juce::MouseEvent& e)
{
    if (!menuPress)
        juce::Slider::mouseUp(e);
}

void MenuKnob::mouseDoubleClick(const juce::MouseEvent& e)
{
    if (!menuPress)
        juce::Slider::mouseDoubleClick(e);
}
