/*
 * Holds the window's table of keys and answers two questions from it: which command a pressed key
 * stands for, and which key text a menu item shows beside its command. Both lookups walk the one
 * list from shortcuts() from the top and take the first hit, so the order of its entries is part
 * of the behaviour. A key added to the list therefore reaches the keyboard and the menus with no
 * other change here.
 */
#include "AppKeys.h"

namespace zrtarrow
{

namespace
{

constexpr auto ctrl = juce::ModifierKeys::commandModifier;
constexpr auto shift = juce::ModifierKeys::shiftModifier;
constexpr auto alt = juce::ModifierKeys::altModifier;

} // namespace

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::vector<Shortcut>& shortcuts()
{
    using K = juce::KeyPress;
    // For a command with two keys, the entry written first is the one its menu item shows. The key
    // and its name are separate values that nothing ties together, so change both at once.
    static const std::vector<Shortcut> list{
        {AppCommand::play, K(K::spaceKey), "Space", "Play or stop"},
        {AppCommand::toStart, K(K::homeKey), "Home", "Go to the start"},
        {AppCommand::toEnd, K(K::endKey), "End", "Go to the end"},
        {AppCommand::previousClip, K(K::leftKey), "Left", "Select the previous clip"},
        {AppCommand::nextClip, K(K::rightKey), "Right", "Select the next clip"},
        {AppCommand::zoomIn, K('+', 0, 0), "+", "Zoom in"},
        {AppCommand::zoomIn, K('=', 0, 0), "=", "Zoom in"},
        {AppCommand::zoomOut, K('-', 0, 0), "-", "Zoom out"},
        {AppCommand::zoomToFit, K('0', 0, 0), "0", "Show the whole track"},
        {AppCommand::selectNone, K(K::escapeKey), "Escape",
         "Select no clip: the editor follows the playhead"},
        {AppCommand::removeClip, K(K::deleteKey), "Delete", "Remove the selected clip"},
        {AppCommand::removeClip, K(K::backspaceKey), "Backspace", "Remove the selected clip"},
        {AppCommand::addFiles, K('i', ctrl, 0), "Ctrl+I", "Add recordings"},
        {AppCommand::open, K('o', ctrl, 0), "Ctrl+O", "Open a project"},
        {AppCommand::save, K('s', ctrl, 0), "Ctrl+S", "Save the project"},
        {AppCommand::saveAs, K('s', ctrl | shift, 0), "Ctrl+Shift+S",
         "Save the project under another name"},
        {AppCommand::render, K('r', ctrl, 0), "Ctrl+R", "Render the track into one file"},
        {AppCommand::exportClips, K('e', ctrl, 0), "Ctrl+E", "Export every clip"},
        {AppCommand::audioSettings, K(',', ctrl, 0), "Ctrl+,", "Audio settings"},
        {AppCommand::undo, K('z', ctrl, 0), "Ctrl+Z", "Undo"},
        {AppCommand::redo, K('z', ctrl | shift, 0), "Ctrl+Shift+Z", "Redo"},
        {AppCommand::redo, K('y', ctrl, 0), "Ctrl+Y", "Redo"},
        {AppCommand::quit, K('q', ctrl, 0), "Ctrl+Q", "Quit"},
        {AppCommand::fileMenu, K('f', alt, 0), "Alt+F", "Open the File menu"},
        {AppCommand::fileMenu, K(K::F10Key), "F10", "Open the menu bar"},
        {AppCommand::editMenu, K('e', alt, 0), "Alt+E", "Open the Edit menu"},
        {AppCommand::viewMenu, K('v', alt, 0), "Alt+V", "Open the View menu"},
        {AppCommand::transportMenu, K('t', alt, 0), "Alt+T", "Open the Transport menu"},
        {AppCommand::helpMenu, K('h', alt, 0), "Alt+H", "Open the Help menu"},
        {AppCommand::shortcuts, K(K::F1Key), "F1", "This list of keys"},
    };
    return list;
}

AppCommand commandFor(const juce::KeyPress& key)
{
    // Letters come with or without Shift's capital, as the system reports them.
    const juce::KeyPress lower(
        juce::CharacterFunctions::toLowerCase(static_cast<juce::juce_wchar>(key.getKeyCode())),
        key.getModifiers(), 0);
    // KeyPress equality compares the modifiers too, which keeps Ctrl+Z (undo) apart from
    // Ctrl+Shift+Z (redo). The text character 0 in the table and in lower matches whatever
    // character the event carries.
    for (const auto& shortcut : shortcuts())
        if (shortcut.key == key || shortcut.key == lower)
            return shortcut.command;
    return AppCommand::none;
}

juce::String menuKeyText(AppCommand command)
{
    // Redo has Ctrl+Shift+Z before Ctrl+Y in the list, so its item gets "\tCtrl+Shift+Z". The tab
    // separates the item's name from its key.
    for (const auto& shortcut : shortcuts())
        if (shortcut.command == command)
            return "\t" + shortcut.keyName;
    return {};
}

} // namespace zrtarrow
