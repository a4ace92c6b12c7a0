#pragma once

#include "family/FamilyLookAndFeel.h"

namespace zrtarrow
{

// The app's look: the plug-in's kit, light or dark, over the whole window, its menus and its
// dialogs too. Message thread only.
class AppLook : public family::FamilyLookAndFeel
{
public:
    AppLook();

    // The kit's palette and every colour the framework's own widgets read.
    void setTheme(bool shouldBeDark);

    juce::Font getPopupMenuFont() override;
    juce::Font getMenuBarFont(juce::MenuBarComponent&, int, const juce::String&) override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;
    juce::Font getComboBoxFont(juce::ComboBox&) override;
    juce::Font getTextButtonFont(juce::TextButton&, int buttonHeight) override;
    void drawMenuBarBackground(juce::Graphics&, int width, int height, bool isMouseOverBar,
                               juce::MenuBarComponent&) override;
    void drawMenuBarItem(juce::Graphics&, int width, int height, int itemIndex,
                         const juce::String& itemText, bool isMouseOverItem, bool isMenuOpen,
                         bool isMouseOverBar, juce::MenuBarComponent&) override;
};

} // namespace zrtarrow
