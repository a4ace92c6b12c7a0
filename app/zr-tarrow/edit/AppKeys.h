#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace zrtarrow
{

// Everything the app's window does from the keyboard, the menus' items among them.
enum class AppCommand
{
    none,
    addFiles,
    removeClip,
    open,
    save,
    saveAs,
    render,
    exportClips,
    audioSettings,
    quit,
    undo,
    redo,
    selectNone,
    play,
    toStart,
    toEnd,
    previousClip,
    nextClip,
    zoomIn,
    zoomOut,
    zoomToFit,
    fileMenu,
    editMenu,
    viewMenu,
    transportMenu,
    helpMenu,
    shortcuts
};

// One key of the window and what it does, in the words of Help > Keyboard Shortcuts.
struct Shortcut
{
    AppCommand command;
    juce::KeyPress key;
    juce::String keyName; // as the menus and the list write it
    juce::String does;
};

// Every shortcut, in the order the list shows them; some commands have two keys.
const std::vector<Shortcut>& shortcuts();

// The command of a key; none when the window has no use for it.
AppCommand commandFor(const juce::KeyPress& key);

// "\tCtrl+S": the first key of the command as a menu item shows it, or empty.
juce::String menuKeyText(AppCommand command);

} // namespace zrtarrow
