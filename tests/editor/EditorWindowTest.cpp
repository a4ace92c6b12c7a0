/*
 * Exercises the editor window through real VornProcessor and VornEditor objects: the size it opens
 * at, the limits on resizing, the dark state, keyboard focus and the help text listing. Size
 * travels from one editor to the next through the stored settings, which hold an editor's size
 * once it has closed, so the tests destroy an editor before they read that size back. An editor
 * must go before its processor, which is why the processor is declared first or held by the
 * fixture.
 */
#include "common/VornDefaults.h"
#include "editor/VornEditor.h"
#include "tests/processor/BoundProcessorFixture.h"
#include "tests/support/SettingsFixture.h"

#include <cstdlib>
#include <iterator>

namespace
{

using Window = vorntest::SettingsFixture;

// The caller owns the editor. The check is an EXPECT because GoogleTest's ASSERT macros return
// without a value and so do not compile in a function with a result.
std::unique_ptr<VornEditor> openEditor(VornProcessor& processor)
{
    std::unique_ptr<VornEditor> editor(dynamic_cast<VornEditor*>(processor.createEditor()));
    EXPECT_NE(editor, nullptr);
    return editor;
}

TEST_F(Window, OpensAtTheSavedSizeWithinTheLimits)
{
    struct Case
    {
        const char* name;
        const char* width; // stored text; null: no settings file
        // Read only when width is set; the two are given or left out together.
        const char* height;
        juce::Point<int> expected;
    };
    const Case cases[] = {
        {"no settings file", nullptr, nullptr, {700, 666}},
        {"too narrow and too tall", "300", "5000", {480, 1600}},
        {"too wide and too low", "9000", "10", {2400, 500}},
        {"within the limits", "1000", "800", {1000, 800}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts without a settings file, so the size left by the previous case's editor
        // cannot decide this one.
        configFolder().deleteRecursively();
        if (c.width != nullptr)
        {
            writeSetting("Pelwick/Vorn.settings", "windowWidth", c.width);
            // Opened after the width is on disk, so it loads that entry and the save below keeps
            // it beside the height.
            auto settings = juce::PropertiesFile(
                configFolder().getChildFile("Pelwick/Vorn.settings"), vorndefaults::options());
            settings.setValue("windowHeight", c.height);
            settings.saveIfNeeded();
        }
        VornProcessor processor;
        EXPECT_TRUE(processor.hasEditor());
        auto editor = openEditor(processor);
        // The bottom right corner equals the size only for an editor placed at 0, 0. In the second
        // case the stored 300 is raised to 480 and 5000 is lowered to 1600.
        EXPECT_EQ(editor->getBounds().getBottomRight(), c.expected);
        EXPECT_EQ(editor->getContent().getBounds(), editor->getLocalBounds());
    }
}

TEST_F(Window, TheSizeLeftAtClosingOpensTheNextEditorOfAnyInstance)
{
    {
        // The inner scope closes the editor, then its processor, before the stored size is read.
        VornProcessor first;
        auto editor = openEditor(first);
        editor->setSize(900, 700);
        // 900 less a margin of 24 on either side.
        EXPECT_EQ(editor->getContent().getLayout().waveCard.getWidth(), 852);
    }
    // The expected size differs from the argument, so merely getting the argument back would fail.
    EXPECT_EQ(vorndefaults::loadSize({700, 666}), juce::Point<int>(900, 700));
    VornProcessor second;
    auto editor = openEditor(second);
    EXPECT_EQ(editor->getWidth(), 900);
    EXPECT_EQ(editor->getHeight(), 700);
}

TEST_F(Window, ResizingStaysWithinTheLimits)
{
    VornProcessor processor;
    auto editor = openEditor(processor);
    // Unlike setSize, this goes through the editor's constrainer. Each call breaks one limit
    // downwards and the other upwards, and together they reach all four.
    editor->setBoundsConstrained({0, 0, 100, 5000});
    EXPECT_EQ(editor->getBounds(), juce::Rectangle<int>(0, 0, 480, 1600));
    editor->setBoundsConstrained({0, 0, 3000, 10});
    EXPECT_EQ(editor->getBounds(), juce::Rectangle<int>(0, 0, 2400, 500));
}

TEST_F(Window, ADarkInstanceOpensDarkAndNoButtonTakesTheKeyboard)
{
    VornProcessor processor;
    processor.setDarkMode(true);
    auto editor = openEditor(processor);
    // No message loop has run since the editor opened, so a theme applied later by a timer would
    // fail here.
    EXPECT_TRUE(editor->getContent().lookAndFeel.isDark()) << "dark from the first paint";

    int buttons = 0;
    // A std::function, because the lambda has to call itself by name to go down through nested
    // children.
    std::function<void(juce::Component&)> visit = [&](juce::Component& c)
    {
        for (auto* child : c.getChildren())
        {
            if (dynamic_cast<juce::Button*>(child) != nullptr)
            {
                ++buttons;
                EXPECT_FALSE(child->getWantsKeyboardFocus()) << child->getName();
                // Checked apart from the line above, since JUCE offers the focus of a click to the
                // parents when the clicked component does not want it.
                EXPECT_FALSE(child->getMouseClickGrabsKeyboardFocus()) << child->getName();
            }
            visit(*child);
        }
    };
    visit(editor->getContent());
    // Without a minimum the test would pass even if the walk found no buttons.
    EXPECT_GE(buttons, 5); // trim, export, theme, help, bypass
}

// With "ZR_TIPS" set, each editor prints every control of its window with its help text.
TEST_F(Window, TheHelpAuditListsEveryControlWithItsText)
{
    ::setenv("ZR_TIPS", "", 1);
    VornProcessor processor;
    ::testing::internal::CaptureStdout();
    {
        // The variable is set only while the editor is being opened, so it must be read by then,
        // and later tests do not inherit it.
        auto editor = openEditor(processor);
        ::unsetenv("ZR_TIPS");
        // Gives work left to the message loop up to 400 ms to print while stdout is still
        // captured.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(400);
    }
    const auto out = juce::String(::testing::internal::GetCapturedStdout());
    auto lines = juce::StringArray::fromLines(out);
    lines.removeEmptyStrings();

    EXPECT_TRUE(out.startsWith("--- help text audit of ")) << out;
    EXPECT_TRUE(lines[0].endsWith("(700x666)")) << lines[0];
    EXPECT_FALSE(out.contains("NO HELP TEXT")) << out;
    const char* helpTexts[] = {
        "Anything quieter than this counts as silence.",
        "How much to keep before a sound starts",
        "How much to keep after a sound ends",
        "All silences: a gap shorter than this is left alone.",
        "Length of the fade at each cut.",
        "Write the trimmed audio to a WAV file in Music/Vorn now",
        "Double-click to show the file in the file manager.",
        "Turn trimming off to hear the original recording.",
        "Ends only: cut just the silence at the start and the end.",
        "Click to move the playhead.",
        "Zoom out, zoom in, fit, follow the playhead.",
        "Switch light / dark",
        "Pop-up help: on or off",
        "Bypass: plays the sound as it came in",
        "How far the cut parts are turned down.",
        "Play only what the trim cuts away, to hear what goes.",
        "Fill the cut parts with the recording's own room tone instead of silence",
    };
    // Finding a text does not show that it is listed once; the line count does: 17 texts and 6
    // text boxes make 23 lines after the heading.
    for (const auto* text : helpTexts)
        EXPECT_TRUE(out.contains(text)) << text;
    // Every control once, and each knob's and the Depth bar's text box with its text under it.
    EXPECT_EQ(lines.size() - 1, static_cast<int>(std::size(helpTexts)) + 6) << out;
}

class BoundWindow : public vorntest::BoundProcessorFixture
{
};

// Every editor of a bound instance takes snapshots of a live clip, then goes; each leaves
// its size behind.
TEST_F(BoundWindow, OpensAndClosesAHundredTimes)
{
    auto& instance = bind({true, false, true});
    const auto source = addSource(memoryAudio({std::vector<float>(20000, 0.5f)}));
    const auto region = addRegion(source, 0.0, 10.0);
    instance.addToPlaybackRenderer(region);
    analyse(source);

    for (int i = 0; i < 100; ++i)
    {
        auto editor = openEditor(*processor);
        // A new width each round, 500 to 599, so a size left over from the round before cannot
        // pass the check below.
        editor->setSize(500 + i, 600);
        auto& content = editor->getContent();
        // Called by hand because no message loop runs here to fire the timer.
        content.timerCallback();
        EXPECT_TRUE(content.getDisplay().hasRegion);
        // Sent synchronously, so the change is delivered before the editor is destroyed. The
        // values cycle from -40 to -49.
        content.thresholdSlider.setValue(-40.0 - i % 10, juce::sendNotificationSync);
        editor.reset();
        ASSERT_EQ(vorndefaults::loadSize({700, 666}), juce::Point<int>(500 + i, 600)) << i;
    }
    // The last round has i = 99, and 99 % 10 = 9 gives -49; the value outlives the editor that set
    // it.
    EXPECT_FLOAT_EQ(processor->getControls().thresholdDb, -49.0f);
}

} // namespace
