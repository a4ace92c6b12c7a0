/*
 * Compares the rectangles from layoutEditor, in pixels, with fixed rows for the default, smallest
 * and largest window. Parts that keep a constant distance to an edge or to another part are
 * computed in the loop instead of being listed.
 */
#include "editor/EditorLayout.h"

#include <gtest/gtest.h>

namespace
{

using R = juce::Rectangle<int>;

// Rows fill the fields by position, so a new rectangle must take the same place in every row.
struct LayoutCase
{
    const char* name;
    int width, height;
    R waveCard, wave, controlsPanel, knobCell0, knob4, bypassStrip, exportChip, modeSwitch,
        trimToggle, zoomButtons;
};

TEST(EditorLayout, BandsAtTheDefaultTheSmallestAndTheLargestSize)
{
    // The card is 298 pixels lower than the window: 666 gives 368 and 1600 gives 1302, while 500
    // would give 202 and is raised to 220.
    const LayoutCase cases[] = {
        {"default", 700, 666, R(24, 58, 652, 368), R(40, 94, 620, 274), R(24, 440, 652, 156),
         R(24, 440, 130, 100), R(548, 468, 122, 72), R(0, 620, 700, 46), R(134, 380, 526, 32),
         R(44, 550, 230, 28), R(536, 550, 120, 28), R(280, 66, 148, 22)},
        // Below a height of 518 the card keeps 220 pixels and the panel nears the strip.
        {"smallest", 480, 500, R(24, 58, 432, 220), R(40, 94, 400, 126), R(24, 292, 432, 156),
         R(24, 292, 86, 100), R(372, 320, 78, 72), R(0, 454, 480, 46), R(134, 232, 306, 32),
         R(44, 402, 230, 28), R(316, 402, 120, 28), R(170, 66, 148, 22)},
        {"largest", 2400, 1600, R(24, 58, 2352, 1302), R(40, 94, 2320, 1208),
         R(24, 1374, 2352, 156), R(24, 1374, 470, 100), R(1908, 1402, 462, 72),
         R(0, 1554, 2400, 46), R(134, 1314, 2226, 32), R(44, 1484, 230, 28), R(2236, 1484, 120, 28),
         R(1130, 66, 148, 22)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto l = layoutEditor(c.width, c.height);
        EXPECT_EQ(l.waveCard, c.waveCard);
        EXPECT_EQ(l.wave, c.wave);
        EXPECT_EQ(l.controlsPanel, c.controlsPanel);
        EXPECT_EQ(l.knobCells[0], c.knobCell0);
        EXPECT_EQ(l.knobs[4], c.knob4);
        EXPECT_EQ(l.bypassStrip, c.bypassStrip);
        // Shares the chip's row and ends at 124, 10 pixels before the chip starts.
        EXPECT_EQ(l.exportButton, R(40, c.exportChip.getY(), 84, 32));
        EXPECT_EQ(l.exportChip, c.exportChip);
        EXPECT_EQ(l.modeSwitch, c.modeSwitch);
        EXPECT_EQ(l.trimToggle, c.trimToggle);
        EXPECT_EQ(l.zoomButtons, c.zoomButtons);
        // 52 is the margin of 24 plus the button's 28; the help button adds another 28 and a gap
        // of 6.
        EXPECT_EQ(l.themeButton, R(c.width - 52, 20, 28, 28));
        EXPECT_EQ(l.helpButton, R(c.width - 86, 20, 28, 28));
    }
}

} // namespace
