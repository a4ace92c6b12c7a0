/*
 * Exercises the shared widgets and drawing helpers: mouse events built by kittest::mouseAt are
 * passed straight to the handlers, and components or draw calls are painted into images whose
 * pixels are then checked, mostly against colours of the light palette. The SegmentedSwitch tests
 * share a two-segment fixture that records the indices its callback reports. The rest cover
 * layout, tracking of the pressed component, keyboard focus and time text.
 */
#include "family/BypassStrip.h"
#include "family/Drawing.h"
#include "family/FormatTime.h"
#include "family/HoldTracker.h"
#include "family/NoKeysOnButtons.h"
#include "family/SegmentedSwitch.h"
#include "tests/family/KitTestSupport.h"

#include <gtest/gtest.h>

using kittest::pixelIs;

namespace
{

struct TwoSegments
{
    TwoSegments(int width, int height)
    {
        modes.labels = {"Ends only", "All silences"};
        modes.setBounds(0, 0, width, height);
        // The callback holds this, so a TwoSegments must stay where it was built; a copy or move
        // would leave it writing to the old picks.
        modes.onChange = [this](int i) { picks.push_back(i); };
    }

    family::SegmentedSwitch modes;
    std::vector<int> picks;
};

} // namespace

TEST(SegmentedSwitch, MapsPositionsToSegments)
{
    struct Case
    {
        int width, x, index;
    };
    // At width 200 the boundary lies at 100: 99 gives 0 and 100 gives 1. Positions outside are
    // held to the nearest segment, and a width of zero must still give a valid index.
    const Case cases[] = {
        {0, 0, 0},    {0, 5, 1},     {1, 0, 0},     {200, -7, 0},
        {200, 99, 0}, {200, 100, 1}, {200, 199, 1}, {200, 450, 1},
    };
    for (const auto& c : cases)
    {
        TwoSegments s(c.width, 30);
        EXPECT_EQ(s.modes.indexAt(c.x), c.index) << "width " << c.width << ", x " << c.x;
    }
}

// The release point decides, not the press; releasing outside cancels.
TEST(SegmentedSwitch, PicksTheSegmentUnderTheReleaseOnly)
{
    TwoSegments s(200, 30);
    s.modes.mouseUp(kittest::mouseAt(s.modes, 150.0f, 15.0f, 20.0f));
    EXPECT_EQ(s.picks, std::vector<int>{1});
    EXPECT_EQ(s.modes.getSelected(), 1);

    // Each point lies just outside the 200 by 30 switch; x 200 is outside because the right edge
    // is exclusive. indexAt would turn -1 into segment 0, so mouseUp needs a bounds check of its
    // own.
    for (const auto& [x, y] : {std::pair{50.0f, 31.0f}, std::pair{-1.0f, 15.0f},
                               std::pair{200.0f, 15.0f}, std::pair{50.0f, -2.0f}})
        s.modes.mouseUp(kittest::mouseAt(s.modes, x, y, 50.0f));
    EXPECT_EQ(s.picks, std::vector<int>{1});
    EXPECT_EQ(s.modes.getSelected(), 1);
}

TEST(SegmentedSwitch, SetSelectedLimitsAndStaysQuiet)
{
    TwoSegments s(200, 30);
    s.modes.setSelected(5);
    EXPECT_EQ(s.modes.getSelected(), 1);
    s.modes.setSelected(-3);
    EXPECT_EQ(s.modes.getSelected(), 0);
    // onChange must stay silent for a selection made in code, so the switch's owner can set it
    // without hearing its own change back.
    EXPECT_TRUE(s.picks.empty());
}

TEST(SegmentedSwitch, SelectedSegmentIsRaisedInBothStyles)
{
    for (const auto pills : {false, true})
    {
        TwoSegments s(200, 30);
        s.modes.pills = pills;
        s.modes.setSelected(1);
        const auto image = kittest::paint(s.modes);
        const auto& p = family::FamilyPalette::light();
        // Left of the labels, inside each segment.
        if (pills)
        {
            EXPECT_TRUE(pixelIs(image, 112, 15, p.accent.withAlpha(0.17f)));
            EXPECT_TRUE(pixelIs(image, 12, 15, juce::Colours::transparentBlack));
        }
        else
        {
            EXPECT_TRUE(pixelIs(image, 112, 15, p.raised));
            EXPECT_TRUE(pixelIs(image, 12, 15, p.well.withAlpha(0.45f)));
        }
    }
}

TEST(SegmentedSwitch, HoverFillsTheSegmentUnderTheMouse)
{
    TwoSegments s(200, 30);
    // Hover lays raised at 55% over the well already there, so the expected colour is the blend of
    // the two; leaving must take that layer off again.
    s.modes.mouseMove(kittest::mouseAt(s.modes, 150.0f, 15.0f));
    const auto& p = family::FamilyPalette::light();
    EXPECT_TRUE(pixelIs(kittest::paint(s.modes), 112, 15,
                        p.well.withAlpha(0.45f).overlaidWith(p.raised.withAlpha(0.55f))));

    s.modes.mouseExit(kittest::mouseAt(s.modes, 250.0f, 15.0f));
    EXPECT_TRUE(pixelIs(kittest::paint(s.modes), 112, 15, p.well.withAlpha(0.45f)));
}

TEST(BypassStrip, CarriesItsToggleNearTheRightEdge)
{
    family::BypassStrip strip;
    strip.setBounds(0, 0, 500, 46);
    // The toggle ends at 392 + 84 = 476, 24 pixels from the right edge, and (46 - 26) / 2 = 10
    // centres it vertically.
    EXPECT_EQ(strip.toggle.getBounds(), juce::Rectangle<int>(392, 10, 84, 26));
    EXPECT_TRUE(strip.toggle.isVisible());
    EXPECT_FALSE(strip.toggle.getWantsKeyboardFocus());

    strip.toggle.setToggleState(true, juce::dontSendNotification);
    const auto image = kittest::paint(strip);
    const auto& p = family::FamilyPalette::light();
    EXPECT_TRUE(pixelIs(image, 20, 20, p.backgroundLow));
    EXPECT_TRUE(pixelIs(image, 20, 0, p.backgroundLow.overlaidWith(p.textDim.withAlpha(0.25f))));
    EXPECT_TRUE(pixelIs(image, 400, 23, p.alert));
}

TEST(HoldTracker, RemembersTheDeepestComponentPressedUntilRelease)
{
    juce::Component top;
    juce::Component panel;
    auto knob = std::make_unique<juce::Component>();
    top.addAndMakeVisible(panel);
    panel.addAndMakeVisible(*knob);

    family::HoldTracker tracker;
    // The event is for top but names the knob as the component pressed, and it is the knob that
    // must be held. Its parent panel counts as held too.
    tracker.mouseDown(kittest::mouseAt(top, 5.0f, 5.0f, 5.0f, knob.get()));
    EXPECT_EQ(tracker.held.get(), knob.get());
    EXPECT_TRUE(tracker.isHolding(panel));
    EXPECT_TRUE(tracker.isHolding(*knob));

    // Deleting the knob during the hold must clear held by itself, otherwise isHolding would
    // follow a dangling pointer.
    knob.reset();
    EXPECT_EQ(tracker.held.get(), nullptr);
    EXPECT_FALSE(tracker.isHolding(panel));

    tracker.mouseDown(kittest::mouseAt(top, 5.0f, 5.0f, 5.0f, &panel));
    tracker.mouseUp(kittest::mouseAt(top, 5.0f, 5.0f));
    EXPECT_FALSE(tracker.isHolding(top));
}

TEST(NoKeysOnButtons, ReachesNestedButtonsAndLeavesTheRoot)
{
    juce::TextButton root("root");
    juce::Component panel;
    juce::TextButton nested("nested");
    juce::Slider slider;
    root.addAndMakeVisible(panel);
    panel.addAndMakeVisible(nested);
    panel.addAndMakeVisible(slider);
    // Checked first, since a button that never wanted focus would pass the expectation below
    // without any work by noKeysOnButtons.
    ASSERT_TRUE(nested.getWantsKeyboardFocus());
    const auto sliderWanted = slider.getWantsKeyboardFocus();

    family::noKeysOnButtons(root);
    EXPECT_FALSE(nested.getWantsKeyboardFocus());
    EXPECT_FALSE(nested.getMouseClickGrabsKeyboardFocus());
    EXPECT_TRUE(root.getWantsKeyboardFocus());
    EXPECT_EQ(slider.getWantsKeyboardFocus(), sliderWanted);
}

TEST(DrawCaption, UpperCaseInTheTopFourteenPixelsOnly)
{
    family::FamilyLookAndFeel lookAndFeel;
    lookAndFeel.setDark(false);
    const auto caption =
        kittest::paint(100, 30,
                       [&](juce::Graphics& g) {
                           family::drawCaption(g, lookAndFeel, "Min silence", {0, 0, 100, 30});
                       });
    // Drawn from text already in capitals, so equal pixels show that drawCaption did the
    // upper-casing itself.
    const auto lower =
        kittest::paint(100, 30,
                       [&](juce::Graphics& g) {
                           family::drawCaption(g, lookAndFeel, "MIN SILENCE", {0, 0, 100, 30});
                       });

    EXPECT_GT(kittest::ink(caption, {0, 0, 100, 14}), 0.0);
    EXPECT_EQ(kittest::ink(caption, {0, 14, 100, 16}), 0.0);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(caption.getPixelAt(x, y), lower.getPixelAt(x, y));
}

TEST(DrawChip, SurfacePillAtItsCornerAnchoredLeftOrRight)
{
    const auto& p = family::FamilyPalette::light();
    const auto chip =
        kittest::paint(200, 40,
                       [&](juce::Graphics& g)
                       { family::drawChip(g, p, "0:01.5", 10.0f, 8.5f, false, p.accent, false); });
    EXPECT_TRUE(pixelIs(chip, 13, 16, p.surface.withAlpha(0.92f)));
    EXPECT_TRUE(pixelIs(chip, 9, 16, juce::Colours::transparentBlack));
    EXPECT_TRUE(pixelIs(chip, 13, 6, juce::Colours::transparentBlack));

    // With the flag true, 190 is the right edge: 187 is inside the chip and 191 outside. Above, 10
    // was the left edge.
    const auto right =
        kittest::paint(200, 40,
                       [&](juce::Graphics& g)
                       { family::drawChip(g, p, "0:01.5", 190.0f, 8.5f, true, p.accent, false); });
    EXPECT_TRUE(pixelIs(right, 187, 16, p.surface.withAlpha(0.92f)));
    EXPECT_TRUE(pixelIs(right, 191, 16, juce::Colours::transparentBlack));
}

TEST(FormatTime, ShowsAsManyDecimalsAsTheStepNeeds)
{
    struct Case
    {
        double seconds, step;
        const char* text;
    };
    // Rounding comes before the split into minutes and seconds: 59.996 at step 0.01 becomes 60.00
    // and shows 1:00.00, not 0:60.00. Steps of a second or more show no decimals, 0.1 and 0.5 show
    // one, 0.02 and 0.01 two.
    const Case cases[] = {
        {75.0, 15.0, "1:15"},          {3725.0, 60.0, "1:02:05"},   {1.26, 0.1, "0:01.3"},
        {0.5, 0.02, "0:00.50"},        {59.996, 0.01, "1:00.00"},   {0.0, 1.0, "0:00"},
        {59.5, 1.0, "1:00"},           {3599.96, 0.1, "1:00:00.0"}, {0.05, 0.5, "0:00.1"},
        {36000.0, 3600.0, "10:00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(family::formatTime(c.seconds, c.step), c.text)
            << c.seconds << " s at step " << c.step;
}
