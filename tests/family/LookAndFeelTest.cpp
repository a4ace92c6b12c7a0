/*
 * Checks the colours a look-and-feel installs for its light and dark modes, and that widgets
 * really draw with them. Most widget tests put a control into a Themed tree, paint it to an image
 * and compare chosen pixels with the palette in force. The probe points are picked to miss text
 * and thumbs, so they depend on the control sizes set beside them. State is set without
 * notification, and painting happens on the spot, so no message loop is needed.
 */
#include "family/BypassToggle.h"
#include "family/FamilyLookAndFeel.h"
#include "tests/family/KitTestSupport.h"

#include <gtest/gtest.h>

using kittest::pixelIs;

namespace
{

// A component tree as the editor builds it: the look-and-feel installed on the top component
// reaches every child.
struct Themed
{
    explicit Themed(bool dark)
    {
        lookAndFeel.setDark(dark);
        top.setLookAndFeel(&lookAndFeel);
    }
    // The framework requires that no component still uses a look-and-feel when it is destroyed, so
    // it is detached here, before the members go.
    ~Themed() { top.setLookAndFeel(nullptr); }

    // The child is not owned. Callers declare it after the Themed object, so it is destroyed first
    // and leaves the tree by itself.
    void add(juce::Component& child, int width, int height)
    {
        child.setBounds(0, 0, width, height);
        top.addAndMakeVisible(child);
    }

    family::FamilyLookAndFeel lookAndFeel;
    juce::Component top;
};

// The order is shared with lightIds and darkIds below, which are matched to it by index; a new ID
// needs an entry at the same place in all three.
std::vector<int> kitColourIds()
{
    return {juce::Slider::textBoxTextColourId,
            juce::Slider::textBoxOutlineColourId,
            juce::Slider::textBoxBackgroundColourId,
            juce::Slider::textBoxHighlightColourId,
            juce::Label::textColourId,
            juce::TextEditor::textColourId,
            juce::TextEditor::backgroundColourId,
            juce::TextEditor::highlightColourId,
            juce::CaretComponent::caretColourId};
}

} // namespace

// The two columns as the maker's design gives them, 0xAARRGGBB.
TEST(FamilyLookAndFeel, SetDarkInstallsTheColumnAndItsColourIds)
{
    using P = family::FamilyPalette;
    // The pointer to member lets one loop compare every colour and name the one that differs.
    struct Row
    {
        const char* name;
        juce::Colour P::*member;
        juce::uint32 light, dark;
    };
    const Row rows[] = {
        {"background", &P::background, 0xfff8f4ec, 0xff1f1d1a},
        {"backgroundLow", &P::backgroundLow, 0xffeee9df, 0xff151412},
        {"surface", &P::surface, 0xfffdfbf6, 0xff2a2724},
        {"overlay", &P::overlay, 0x00000000, 0x0fffffff},
        {"text", &P::text, 0xff26231e, 0xffefece6},
        {"textDim", &P::textDim, 0xff8f897e, 0xff958e83},
        {"line", &P::line, 0xffe6e0d4, 0xff3b3833},
        {"accent", &P::accent, 0xffef7d2d, 0xffff9447},
        {"alert", &P::alert, 0xffd8444f, 0xffff6b7a},
        {"onAccent", &P::onAccent, 0xffffffff, 0xff1f1005},
        {"knob", &P::knob, 0xffffffff, 0xfff2f3f5},
        {"well", &P::well, 0xffede8de, 0xff1b1a17},
        {"raised", &P::raised, 0xffffffff, 0xff403c36},
        {"leaf", &P::leaf, 0xff5f9a48, 0xff86c065},
    };

    family::FamilyLookAndFeel lookAndFeel;
    // Until setDark() is called the palette holds no colours: accent is still the default
    // transparent one.
    EXPECT_EQ(lookAndFeel.palette.accent, juce::Colour());
    // The order covers setting a mode twice in a row as well as switching both ways, so a repeated
    // call must neither skip nor spoil the colours.
    for (const auto dark : {true, true, false, false, true})
    {
        SCOPED_TRACE(dark ? "dark" : "light");
        lookAndFeel.setDark(dark);
        EXPECT_EQ(lookAndFeel.isDark(), dark);
        for (const auto& row : rows)
            EXPECT_EQ(lookAndFeel.palette.*row.member, juce::Colour(dark ? row.dark : row.light))
                << row.name;
        // A number rather than a colour, so it does not fit into the table above.
        EXPECT_EQ(lookAndFeel.palette.shadow, dark ? 3.2f : 1.0f);

        // textDim, transparent, transparent, accent at 0x40, textDim, text, line, accent at
        // 0x4c, accent.
        const juce::uint32 lightIds[] = {0xff8f897e, 0,          0,          0x40ef7d2d, 0xff8f897e,
                                         0xff26231e, 0xffe6e0d4, 0x4cef7d2d, 0xffef7d2d};
        // The leading byte is the alpha: 0x40 is 64 of 255, about a quarter, and 0x4c is 76, about
        // 30 percent.
        const juce::uint32 darkIds[] = {0xff958e83, 0,          0,          0x40ff9447, 0xff958e83,
                                        0xffefece6, 0xff3b3833, 0x4cff9447, 0xffff9447};
        const auto ids = kitColourIds();
        for (size_t i = 0; i < ids.size(); ++i)
            EXPECT_EQ(lookAndFeel.findColour(ids[i]).getARGB(), dark ? darkIds[i] : lightIds[i])
                << "colour ID " << std::hex << ids[i];
    }
}

TEST(FamilyLookAndFeel, ComponentsFindThePaletteOfTheirLookAndFeel)
{
    // Without a family look-and-feel in its tree, a component gets the light palette.
    juce::Component loose;
    EXPECT_EQ(family::familyPalette(loose).accent, family::FamilyPalette::light().accent);

    Themed themed(true);
    juce::Component child;
    themed.add(child, 10, 10);
    // Comparing addresses shows that the palette is handed out by reference, not as a copy.
    EXPECT_EQ(&family::familyPalette(child), &themed.lookAndFeel.palette);
}

// A widget that has not reached the editor's look-and-feel yet draws light; under a dark
// look-and-feel the same widget draws from the dark column.
TEST(FamilyLookAndFeel, BypassToggleFillsWithTheAlertOfThePaletteInForce)
{
    family::BypassToggle loose("Bypass");
    loose.setBounds(0, 0, 84, 26);
    loose.setToggleState(true, juce::dontSendNotification);
    EXPECT_TRUE(pixelIs(kittest::paint(loose), 8, 13, family::FamilyPalette::light().alert));

    for (const auto dark : {false, true})
    {
        Themed themed(dark);
        family::BypassToggle toggle("Bypass");
        themed.add(toggle, 84, 26);
        toggle.setToggleState(true, juce::dontSendNotification);
        EXPECT_TRUE(pixelIs(kittest::paint(toggle), 8, 13, themed.lookAndFeel.palette.alert));

        toggle.setToggleState(false, juce::dontSendNotification);
        // Switched off, the same spot stays unpainted, which proves that the alert colour above
        // came from the toggle state.
        EXPECT_TRUE(pixelIs(kittest::paint(toggle), 8, 13, juce::Colours::transparentBlack));
    }
}

TEST(FamilyLookAndFeel, TextButtonsDrawAccentWhateverColourTheCallerSet)
{
    Themed themed(false);
    juce::TextButton button("Go");
    // Green would show at the probed pixel if the button's own colour were used.
    button.setColour(juce::TextButton::buttonColourId, juce::Colours::green);
    themed.add(button, 100, 30);
    EXPECT_TRUE(pixelIs(kittest::paint(button), 10, 15, themed.lookAndFeel.palette.accent));
}

TEST(FamilyLookAndFeel, DisabledTextButtonIsALinePillEvenWhenQuiet)
{
    for (const auto quiet : {false, true})
    {
        Themed themed(false);
        juce::TextButton button("Go");
        // Both values must give the same filled pill, so being disabled takes precedence over
        // being quiet.
        button.getProperties().set("quiet", quiet);
        button.setEnabled(false);
        themed.add(button, 100, 30);
        EXPECT_TRUE(pixelIs(kittest::paint(button), 10, 15, themed.lookAndFeel.palette.line));
    }
}

TEST(FamilyLookAndFeel, QuietButtonIsOutlinedNotFilled)
{
    Themed themed(false);
    juce::TextButton button("Go");
    button.getProperties().set("quiet", true);
    themed.add(button, 100, 30);
    // The probe lies inside the outline and left of the centred text, where a filled button would
    // show colour.
    EXPECT_TRUE(pixelIs(kittest::paint(button), 20, 15, juce::Colours::transparentBlack));
}

TEST(FamilyLookAndFeel, ButtonOfTwoPixelsOrLessDrawsNothing)
{
    // One side of 2 pixels is enough, whatever the other measures. The ink must be exactly zero,
    // so not even a faint smoothed edge may remain.
    for (const auto& [width, height] : {std::pair{2, 30}, std::pair{60, 2}, std::pair{1, 1}})
    {
        Themed themed(false);
        juce::TextButton button;
        themed.add(button, width, height);
        const auto image = kittest::paint(button);
        EXPECT_EQ(kittest::ink(image, image.getBounds()), 0.0) << width << " x " << height;
    }
}

// The range -10..+30 is bipolar: its bar starts in the middle of the track (the value 10),
// not at the position of the value 0.
TEST(FamilyLookAndFeel, BipolarLinearSliderFillsFromTheMiddleOfTheTrack)
{
    Themed themed(false);
    juce::Slider slider(juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setRange(-10.0, 30.0);
    slider.setValue(30.0, juce::dontSendNotification);
    themed.add(slider, 240, 40);
    const auto image = kittest::paint(slider);
    const auto& p = themed.lookAndFeel.palette;
    const auto at = [&](double value)
    { return juce::roundToInt(slider.getPositionOfValue(value)); };

    // The values 0 and 5 lie left of the middle value 10, so the bar from 10 to 30 must not reach
    // them. At 20 the accent covers the line colour at 55 percent, which gives about 235, 170, 120
    // in red, green and blue.
    EXPECT_TRUE(pixelIs(image, at(0.0), 20, p.line));
    EXPECT_TRUE(pixelIs(image, at(5.0), 20, p.line));
    EXPECT_TRUE(pixelIs(image, at(20.0), 20, p.line.overlaidWith(p.accent.withAlpha(0.55f))));
}

struct RotaryCase
{
    double minimum, maximum, value;
    double probe; // a value whose point on the arc is looked at
    // True when the probe must show the value arc, false when it must show the bare track.
    bool valueArc;
};

// A value away from its origin draws the value arc; at the origin there is none, only the
// thumb. The origin is the start for a one-sided range and the value 0 for a bipolar one.
TEST(FamilyLookAndFeel, RotaryValueArcRunsFromTheOrigin)
{
    // The last two rows share the value -0.6: the probe -0.3 lies between it and the origin 0,
    // while 0.3 is on the other side and stays track.
    const RotaryCase cases[] = {
        {0.0, 1.0, 0.5, 0.25, true}, {0.0, 1.0, 0.0, 0.25, false},  {-1.0, 1.0, 0.0, 0.3, false},
        {-1.0, 1.0, 0.6, 0.3, true}, {-1.0, 1.0, -0.6, -0.3, true}, {-1.0, 1.0, -0.6, 0.3, false},
    };

    for (const auto& c : cases)
    {
        Themed themed(false);
        juce::Slider slider(juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        slider.setRange(c.minimum, c.maximum);
        slider.setValue(c.value, juce::dontSendNotification);
        themed.add(slider, 100, 100);

        const auto params = slider.getRotaryParameters();
        // Angles run clockwise from the top, hence sine for x and minus cosine for y. On -1..1 the
        // probe 0.3 is 65 percent of the way; with the framework's default arc of 1.2 to 2.8 pi
        // that is 2.24 pi, or the pixel (79, 19).
        const auto angle =
            params.startAngleRadians + (float)slider.valueToProportionOfLength(c.probe) *
                                           (params.endAngleRadians - params.startAngleRadians);
        const auto radius = 88.0f / 2.0f - 2.0f;
        const auto x = juce::roundToInt(50.0f + radius * std::sin(angle));
        const auto y = juce::roundToInt(50.0f - radius * std::cos(angle));

        const auto& p = themed.lookAndFeel.palette;
        EXPECT_TRUE(pixelIs(kittest::paint(slider), x, y, c.valueArc ? p.accent : p.line))
            << c.minimum << ".." << c.maximum << " at " << c.value << ", probe " << c.probe;
    }
}

TEST(FamilyLookAndFeel, LeafSlidersDrawTheirValueGreen)
{
    Themed themed(false);
    juce::Slider slider(juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    slider.getProperties().set("leaf", true);
    slider.setRange(0.0, 1.0);
    // The full value puts the thumb at the end of the arc, away from the probe half way along it.
    slider.setValue(1.0, juce::dontSendNotification);
    themed.add(slider, 100, 100);
    // Half way along the arc.
    const auto params = slider.getRotaryParameters();
    const auto angle = (params.startAngleRadians + params.endAngleRadians) / 2.0f;
    const auto x = juce::roundToInt(50.0f + 42.0f * std::sin(angle));
    const auto y = juce::roundToInt(50.0f - 42.0f * std::cos(angle));
    EXPECT_TRUE(pixelIs(kittest::paint(slider), x, y, themed.lookAndFeel.palette.leaf));
}

TEST(FamilyLookAndFeel, HorizontalSlidersLeaveRoomForTheLargeThumb)
{
    family::FamilyLookAndFeel lookAndFeel;
    juce::Slider horizontal(juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    juce::Slider bar(juce::Slider::LinearBar, juce::Slider::NoTextBox);
    juce::Slider rotary(juce::Slider::Rotary, juce::Slider::NoTextBox);
    // The rotary slider is expected to get half its width, 10 / 2 = 5. The two linear sliders have
    // no size at all, so their 14 cannot depend on the bounds.
    rotary.setBounds(0, 0, 10, 80);
    EXPECT_EQ(lookAndFeel.getSliderThumbRadius(horizontal), 14);
    EXPECT_EQ(lookAndFeel.getSliderThumbRadius(bar), 14);
    EXPECT_EQ(lookAndFeel.getSliderThumbRadius(rotary), 5);
}
