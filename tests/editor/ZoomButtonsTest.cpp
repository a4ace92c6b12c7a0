/*
 * Sends positions and made-up mouse events to a 148 by 22 strip and checks hits, callbacks, hover
 * and painted colours. The four buttons share one component, so the x of an event decides which is
 * meant, and the mouse tests rest on the ranges the first test fixes. Clicks records the callbacks
 * in the order they arrive.
 */
#include "editor/ZoomButtons.h"
#include "family/FamilyLookAndFeel.h"
#include "tests/family/KitTestSupport.h"

namespace
{

struct Clicks
{
    std::vector<int> calls;

    // The callbacks hold a pointer to this object, so it must stay alive and in place as long as
    // the strip can still call them.
    void wire(ZoomButtons& b)
    {
        b.onZoomOut = [this] { calls.push_back(ZoomButtons::zoomOut); };
        b.onZoomIn = [this] { calls.push_back(ZoomButtons::zoomIn); };
        b.onFit = [this] { calls.push_back(ZoomButtons::fit); };
        b.onFollow = [this] { calls.push_back(ZoomButtons::follow); };
    }
};

TEST(ZoomButtons, HitRangesLeaveTheGapsToNobody)
{
    ZoomButtons b;
    b.setSize(148, 22);
    // Both edges of each range are tested: widths of 30, 30, 40 and 30 with three gaps of 6 make
    // 148.
    const std::pair<int, int> cases[] = {
        {-1, ZoomButtons::none},    {0, ZoomButtons::zoomOut},  {29, ZoomButtons::zoomOut},
        {30, ZoomButtons::none},    {35, ZoomButtons::none},    {36, ZoomButtons::zoomIn},
        {65, ZoomButtons::zoomIn},  {66, ZoomButtons::none},    {72, ZoomButtons::fit},
        {111, ZoomButtons::fit},    {112, ZoomButtons::none},   {117, ZoomButtons::none},
        {118, ZoomButtons::follow}, {147, ZoomButtons::follow}, {148, ZoomButtons::none},
    };
    for (const auto& [x, expected] : cases)
        EXPECT_EQ(b.buttonAt(x), expected) << "x " << x;

    // x 10 lies on zoom out, but a strip without height has nothing to hit.
    b.setSize(148, 0);
    EXPECT_EQ(b.buttonAt(10), ZoomButtons::none);
}

TEST(ZoomButtons, TheButtonUnderTheReleaseFiresUnlessDisabled)
{
    ZoomButtons b;
    b.setSize(148, 22);
    Clicks clicks;
    clicks.wire(b);

    // Pressed on zoom out, released over zoom in: zooms in once. Only x counts.
    b.mouseUp(kittest::mouseAt(b, 40.0f, 60.0f, 5.0f));
    // A release in a gap calls nothing.
    b.mouseUp(kittest::mouseAt(b, 33.0f, 10.0f));
    // One entry covers both releases: x 40 lies in 36 to 65, zoom in, and x 33 lies in the gap
    // before it.
    EXPECT_EQ(clicks.calls, std::vector<int>{ZoomButtons::zoomIn});

    b.enabled[ZoomButtons::fit] = false;
    b.mouseUp(kittest::mouseAt(b, 80.0f, 10.0f));
    b.mouseMove(kittest::mouseAt(b, 80.0f, 10.0f));
    // Still the one call from above: x 80 lies on fit, which is disabled. The hover is tracked all
    // the same, and only the drawing leaves it out.
    EXPECT_EQ(clicks.calls.size(), 1u);
    EXPECT_EQ(b.hovered(), ZoomButtons::fit);
    b.mouseMove(kittest::mouseAt(b, 70.0f, 10.0f));
    EXPECT_EQ(b.hovered(), ZoomButtons::none);
}

// The follow glyph's head fully covers the pixel (130, 5); what lies there shows the face.
TEST(ZoomButtons, FaceColourShowsEnabledLitAndActive)
{
    const auto light = family::FamilyPalette::light();
    // The face at rest is see-through, so expected colours are built by laying the glyph over it,
    // in the order they are painted.
    const auto pill = light.line.withAlpha(static_cast<juce::uint8>(0x73));
    struct Case
    {
        const char* name;
        bool enabled, followOn, hovered;
        juce::Colour expected;
    };
    const Case cases[] = {
        {"at rest", true, false, false, pill.overlaidWith(light.textDim)},
        {"disabled, at 40 %", false, false, false,
         pill.overlaidWith(light.textDim.withAlpha(0.4f))},
        {"disabled does not light", false, false, true,
         pill.overlaidWith(light.textDim.withAlpha(0.4f))},
        {"lit", true, false, true, light.line.overlaidWith(light.text)},
        {"active", true, true, false, light.onAccent},
        {"active stays active when lit", true, true, true, light.onAccent},
        {"follow on but disabled draws inactive", false, true, false,
         pill.overlaidWith(light.textDim.withAlpha(0.4f))},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new strip for each row, so no hover or follow state carries over from the last one.
        ZoomButtons b;
        b.setSize(148, 22);
        b.enabled[ZoomButtons::follow] = c.enabled;
        b.followOn = c.followOn;
        if (c.hovered)
            b.mouseMove(kittest::mouseAt(b, 130.0f, 10.0f));
        EXPECT_TRUE(kittest::pixelIs(kittest::paint(b), 130, 5, c.expected));
    }
}

} // namespace
