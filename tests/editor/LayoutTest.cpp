/*
 * Pins the editor's layout to exact pixels and checks that the painted texts use the space it
 * leaves them. The first test compares layoutEditor's rectangles with a table for three window
 * sizes. The second hands such a layout to paintEditor twice, with and without a clip, and counts
 * the pixels that differ, so it sees the texts without knowing their font or exact place.
 */
#include "editor/EditorLayout.h"
#include "editor/EditorPainting.h"

#include <gtest/gtest.h>

namespace
{

using R = juce::Rectangle<int>;

// Expected rectangles for one window size. The export button and the two header buttons are worked
// out in the test instead, from the chip's row and the window's width.
struct LayoutCase
{
    const char* name;
    int width, height;
    R waveCard, wave, controlsPanel, knobCell0, knob4, bypassStrip, exportChip, modeSwitch,
        roomToneToggle, trimToggle, zoomButtons;
};

// At a height of 518 the strip starts at 472; taking off a gap of 24, the panel's 156, a gap of 14
// and the top 58 leaves the card exactly 220. Knob cells are a fifth of the panel, rounded down:
// 652 / 5 gives 130.
TEST(EditorLayout, BandsAtTheDefaultTheSmallestAndTheLargestSize)
{
    const LayoutCase cases[] = {
        {"default", 700, 666, R(24, 58, 652, 368), R(40, 94, 620, 274), R(24, 440, 652, 156),
         R(24, 440, 130, 100), R(548, 468, 122, 72), R(0, 620, 700, 46), R(134, 380, 526, 32),
         R(44, 550, 230, 28), R(394, 550, 130, 28), R(536, 550, 120, 28), R(280, 66, 148, 22)},
        // Below a height of 518 the card keeps 220 pixels and the panel nears the strip; the
        // mode row's three share its width.
        {"smallest", 480, 500, R(24, 58, 432, 220), R(40, 94, 400, 126), R(24, 292, 432, 156),
         R(24, 292, 86, 100), R(372, 320, 78, 72), R(0, 454, 480, 46), R(134, 232, 306, 32),
         R(44, 402, 169, 28), R(225, 402, 100, 28), R(337, 402, 99, 28), R(170, 66, 148, 22)},
        {"largest", 2400, 1600, R(24, 58, 2352, 1302), R(40, 94, 2320, 1208),
         R(24, 1374, 2352, 156), R(24, 1374, 470, 100), R(1908, 1402, 462, 72),
         R(0, 1554, 2400, 46), R(134, 1314, 2226, 32), R(44, 1484, 230, 28), R(2094, 1484, 130, 28),
         R(2236, 1484, 120, 28), R(1130, 66, 148, 22)},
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
        EXPECT_EQ(l.exportButton, R(40, c.exportChip.getY(), 84, 32));
        EXPECT_EQ(l.exportChip, c.exportChip);
        EXPECT_EQ(l.modeSwitch, c.modeSwitch);
        EXPECT_EQ(l.roomToneToggle, c.roomToneToggle);
        EXPECT_EQ(l.trimToggle, c.trimToggle);
        EXPECT_EQ(l.zoomButtons, c.zoomButtons);
        // Ends 24 pixels from the right edge, in line with the card; the help button ends 6 pixels
        // to its left.
        EXPECT_EQ(l.themeButton, R(c.width - 52, 20, 28, 28));
        EXPECT_EQ(l.helpButton, R(c.width - 86, 20, 28, 28));
    }
}

// The clip's name and the summary each take the room beside the zoom buttons: a long name is
// not cut at a fixed width, and at the narrowest window the summary stays clear of the buttons.
TEST(EditorLayout, TheCardsTextsTakeTheRoomBesideTheZoomButtons)
{
    family::FamilyLookAndFeel lookAndFeel;
    lookAndFeel.setDark(false);
    VornDisplay day;
    day.hasRegion = true;
    day.name = "A rather long name of a take";
    auto envelope = std::make_shared<vorn::Envelope>();
    envelope->sampleRate = 48000.0;
    day.envelope = std::move(envelope);
    day.sampleRate = 48000.0;
    // The LL matters: 48000 * 86400 is 4147200000, too large for a 32-bit int.
    day.regionEnd = 48000LL * 86400;
    day.segments = std::make_shared<const std::vector<vorn::Segment>>(
        std::vector<vorn::Segment>{{0, 48000LL * 12345}});
    // Makes sure the summary really is a long one, or the check at the narrow width would prove
    // little.
    ASSERT_EQ(keptSummary(day), "keeps 12345.0 s of 86400.0 s");

    for (const auto width : {480, 700})
    {
        SCOPED_TRACE(width);
        const auto layout = layoutEditor(width, 666);
        const auto paint = [&](const VornDisplay& d)
        {
            // A software image, so the drawing and the pixel reads do not depend on the platform's
            // native image type.
            juce::Image image(juce::Image::ARGB, width, 666, true, juce::SoftwareImageType());
            juce::Graphics g(image);
            paintEditor(g, lookAndFeel, width, 666, layout, d);
            return image;
        };
        // Both images share size, layout and theme, so a differing pixel comes from the display's
        // contents.
        const auto withTexts = paint(day), without = paint(VornDisplay());

        int touched = 0;
        for (int y = layout.zoomButtons.getY(); y < layout.zoomButtons.getBottom(); ++y)
            for (int x = layout.zoomButtons.getX(); x < layout.zoomButtons.getRight(); ++x)
                touched += withTexts.getPixelAt(x, y) != without.getPixelAt(x, y) ? 1 : 0;
        EXPECT_EQ(touched, 0) << "a text reaches under the zoom buttons";

        // Past the first 100 pixels of the name, where it used to be cut.
        int nameInk = 0;
        // The columns stop at the zoom buttons, so ink counted here lies between the old cut and
        // the buttons.
        for (int y = layout.clipName.getY(); y < layout.clipName.getBottom(); ++y)
            for (int x = layout.waveCard.getX() + 120; x < layout.zoomButtons.getX(); ++x)
                nameInk += withTexts.getPixelAt(x, y) != without.getPixelAt(x, y) ? 1 : 0;
        EXPECT_GT(nameInk, 8);
    }
}

} // namespace
