// The readout under a real pointer: the content on the desktop (a display is needed, the test
// runs under Xvfb) and mouse events handed to its window as the windowing system would.
#include "editor/TrimKnobs.h"
#include "editor/VornEditorContent.h"
#include "tests/editor/ScriptedHost.h"
#include "tests/support/SettingsFixture.h"

#include <X11/Xlib.h>

namespace
{

// A bare X server knows only the atoms some client has named; a window manager names these
// before any window opens, and the framework's windows expect them.
// Before the framework's first window system call, which looks them up once. The connection
// stays open: the server forgets every atom when its last client leaves.
bool nameTheWindowManagersAtoms()
{
    static auto* const display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    for (const auto* name :
         {"WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "WM_STATE", "WM_CHANGE_STATE",
          "_NET_WM_PING", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE"})
        XInternAtom(display, name, False);
    XFlush(display);
    return true;
}

class Hover : public vorntest::SettingsFixture
{
protected:
    Hover()
    {
        content.setSize(700, 666);
        content.addToDesktop(
            juce::ComponentPeer::windowHasTitleBar); // with none, bare X lacks the hints asked for
        content.setVisible(true);
    }

    ~Hover() override { content.removeFromDesktop(); }

    void pointerTo(juce::Component& c, juce::ModifierKeys mods = {})
    {
        const auto at = content.getLocalPoint(&c, c.getLocalBounds().getCentre()).toFloat();
        content.getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at,
                                            mods, juce::MouseInputSource::defaultPressure,
                                            juce::MouseInputSource::defaultOrientation,
                                            juce::Time::currentTimeMillis());
    }

    const bool displayOpened = nameTheWindowManagersAtoms();
    vorntest::ScriptedHost host;
    VornEditorContent content{host};
};

TEST_F(Hover, TheReadoutFollowsTheKnobUnderThePointer)
{
    ASSERT_TRUE(displayOpened && content.getPeer() != nullptr) << "no display";
    const auto knobs = content.knobs();
    for (size_t i = 0; i < knobs.size(); ++i)
    {
        pointerTo(*knobs[i]);
        EXPECT_EQ(content.readout().control, static_cast<int>(i) + 1);
        EXPECT_TRUE(
            content.readout().text.startsWith(juce::String(trimKnobs()[i].caption).toUpperCase()))
            << content.readout().text;
    }
    pointerTo(content.exportButton);
    EXPECT_EQ(content.readout().control, 0);
}

TEST_F(Hover, AKnobHeldKeepsTheReadoutWhileThePointerCrossesAnother)
{
    ASSERT_TRUE(displayOpened && content.getPeer() != nullptr) << "no display";
    pointerTo(content.fadeSlider);
    pointerTo(content.fadeSlider, juce::ModifierKeys::leftButtonModifier);
    pointerTo(content.thresholdSlider, juce::ModifierKeys::leftButtonModifier);
    EXPECT_EQ(content.readout().control, 5);
    pointerTo(content.thresholdSlider);
    EXPECT_EQ(content.readout().control, 1) << "released over Threshold, the pointer is there";
}

} // namespace
