/*
 * Colours and sizes the framework's widgets to match the family kit, from a single palette that is
 * either light or dark. setTheme writes the palette into the colour ids the widgets look up, while
 * the menu bar is drawn here by hand straight from the palette member. The font overrides all go
 * through familyFont and differ only in size. EditContent owns the look and calls setTheme again
 * when the plug-in's theme switch changes.
 */
#include "AppLook.h"

#include "family/FamilyFont.h"

namespace zrtarrow
{

AppLook::AppLook()
{
    // Starts light; EditContent's timer compares this with the processor's setting and switches if
    // they differ.
    setTheme(false);
}

void AppLook::setTheme(bool shouldBeDark)
{
    // The colour scheme takes its colours by position, from window background to menu text, so
    // their order in the braces matters. Setting a scheme resets the framework's colour ids, so
    // the single setColour calls below must come after it or they would be overwritten.
    const auto p = shouldBeDark ? family::FamilyPalette::dark() : family::FamilyPalette::light();
    // The framework's widgets first, then the kit's own colours over them.
    setColourScheme({p.background, p.surface, p.surface, p.line, p.text, p.accent, p.onAccent,
                     p.accent, p.text});
    setDark(shouldBeDark);
    setColour(juce::ResizableWindow::backgroundColourId, p.background);
    setColour(juce::DocumentWindow::textColourId, p.text);
    setColour(juce::PopupMenu::backgroundColourId, p.surface);
    setColour(juce::PopupMenu::textColourId, p.text);
    setColour(juce::PopupMenu::headerTextColourId, p.textDim);
    // This background and the text colour on the next line work as a pair: onAccent is the colour
    // meant to be read on accent. Change them together, as with the text button's pair at the end.
    setColour(juce::PopupMenu::highlightedBackgroundColourId, p.accent);
    setColour(juce::PopupMenu::highlightedTextColourId, p.onAccent);
    setColour(juce::AlertWindow::backgroundColourId, p.background);
    setColour(juce::AlertWindow::textColourId, p.text);
    setColour(juce::AlertWindow::outlineColourId, p.line);
    setColour(juce::ComboBox::backgroundColourId, p.surface);
    setColour(juce::ComboBox::textColourId, p.text);
    setColour(juce::ComboBox::outlineColourId, p.line);
    setColour(juce::ComboBox::arrowColourId, p.textDim);
    setColour(juce::ScrollBar::thumbColourId, p.textDim.withAlpha(0.6f));
    setColour(juce::ScrollBar::trackColourId, p.backgroundLow);
    setColour(juce::ProgressBar::foregroundColourId, p.accent);
    setColour(juce::ProgressBar::backgroundColourId, p.line);
    setColour(juce::ListBox::backgroundColourId, p.surface);
    setColour(juce::ListBox::textColourId, p.text);
    setColour(juce::TextButton::buttonColourId, p.accent);
    setColour(juce::TextButton::textColourOffId, p.onAccent);
}

juce::Font AppLook::getPopupMenuFont()
{
    return family::familyFont(15.0f, false);
}

juce::Font AppLook::getMenuBarFont(juce::MenuBarComponent&, int, const juce::String&)
{
    return family::familyFont(14.0f, false);
}

juce::Font AppLook::getAlertWindowTitleFont()
{
    return family::familyFont(17.0f, false);
}

juce::Font AppLook::getAlertWindowMessageFont()
{
    return family::familyFont(14.0f, false);
}

juce::Font AppLook::getAlertWindowFont()
{
    return family::familyFont(13.0f, false);
}

juce::Font AppLook::getComboBoxFont(juce::ComboBox&)
{
    return family::familyFont(14.0f, false);
}

juce::Font AppLook::getTextButtonFont(juce::TextButton&, int buttonHeight)
{
    // Text takes 60% of the button's height up to a limit of 15: a button 20 high gets 12, and
    // from 25 upwards the size stays at 15.
    return family::familyFont(juce::jmin(15.0f, static_cast<float>(buttonHeight) * 0.6f), false);
}

void AppLook::drawMenuBarBackground(juce::Graphics& g, int width, int height, bool,
                                    juce::MenuBarComponent&)
{
    g.fillAll(palette.backgroundLow);
    g.setColour(palette.line);
    // A line one pixel high along the bottom edge parts the bar from the content below it.
    g.fillRect(0, height - 1, width, 1);
}

void AppLook::drawMenuBarItem(juce::Graphics& g, int width, int height, int,
                              const juce::String& text, bool isMouseOverItem, bool isMenuOpen, bool,
                              juce::MenuBarComponent& bar)
{
    if (isMenuOpen || isMouseOverItem)
    {
        // An open menu wins over the mouse being on it, here and in the text colour below, so the
        // text keeps its contrast with the fill. An item of 60 by 24 gets a highlight of 58 by 20.
        g.setColour(isMenuOpen ? palette.accent : palette.raised);
        g.fillRoundedRectangle(
            juce::Rectangle<float>(static_cast<float>(width), static_cast<float>(height))
                .reduced(1.0f, 2.0f),
            4.0f);
    }
    g.setColour(isMenuOpen ? palette.onAccent : palette.text);
    // Asks getMenuBarFont rather than naming a size, so a change there reaches the drawn text as
    // well.
    g.setFont(getMenuBarFont(bar, 0, text));
    g.drawFittedText(text, 0, 0, width, height, juce::Justification::centred, 1);
}

} // namespace zrtarrow
