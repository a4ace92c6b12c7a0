/*
 * Checks the key bindings from both sides: a fixed table of key presses goes through commandFor,
 * then the app's own shortcut list is held against commandFor, menuKeyText and a range of
 * AppCommand values.
 */
#include "app/zr-tarrow/edit/AppKeys.h"

#include <gtest/gtest.h>

#include <set>

namespace vorntest
{
namespace
{

using zrtarrow::AppCommand;

TEST(AppKeys, MenusRenderExportAndSettingsHaveKeys)
{
    using K = juce::KeyPress;
    const auto ctrl = juce::ModifierKeys::commandModifier;
    const auto alt = juce::ModifierKeys::altModifier;
    const auto shift = juce::ModifierKeys::shiftModifier;
    // Alt+F appears in both letter cases because either must open the menu, and the bare x row
    // makes sure that an unbound key gives none.
    const struct
    {
        K key;
        AppCommand command;
    } cases[] = {
        {K('f', alt, 0), AppCommand::fileMenu},
        {K('F', alt, 0), AppCommand::fileMenu},
        {K(K::F10Key), AppCommand::fileMenu},
        {K('e', alt, 0), AppCommand::editMenu},
        {K('r', ctrl, 0), AppCommand::render},
        {K('e', ctrl, 0), AppCommand::exportClips},
        {K(',', ctrl, 0), AppCommand::audioSettings},
        {K('S', ctrl | shift, 0), AppCommand::saveAs},
        {K('s', ctrl, 0), AppCommand::save},
        {K(K::leftKey), AppCommand::previousClip},
        {K(K::rightKey), AppCommand::nextClip},
        {K(K::endKey), AppCommand::toEnd},
        {K('x', 0, 0), AppCommand::none},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zrtarrow::commandFor(c.key), c.command) << c.key.getTextDescription();
}

// Every key the list shows does what it says, each key once, and every command a menu offers
// has a key.
TEST(AppKeys, TheListOfKeysIsWhatTheWindowDoes)
{
    std::set<juce::String> keys;
    std::set<AppCommand> commands;
    for (const auto& shortcut : zrtarrow::shortcuts())
    {
        // insert reports false for a description already in the set, so a key listed twice fails
        // even if both entries name the same command.
        EXPECT_TRUE(keys.insert(shortcut.key.getTextDescription()).second) << shortcut.keyName;
        EXPECT_EQ(zrtarrow::commandFor(shortcut.key), shortcut.command) << shortcut.keyName;
        EXPECT_FALSE(shortcut.does.isEmpty());
        // A set, so a command may have several keys and still count once below.
        commands.insert(shortcut.command);
    }
    // Walks the enum by value: a command declared between addFiles and shortcuts needs a listed
    // key and menu text, while one declared outside them goes unchecked here.
    for (int c = static_cast<int>(AppCommand::addFiles);
         c <= static_cast<int>(AppCommand::shortcuts); ++c)
    {
        EXPECT_EQ(commands.count(static_cast<AppCommand>(c)), 1u) << c;
        EXPECT_TRUE(zrtarrow::menuKeyText(static_cast<AppCommand>(c)).startsWith("\t")) << c;
    }
}

} // namespace
} // namespace vorntest
