/*
 * Drives the waveform view with made-up mouse, wheel and timer events, then checks what it asked
 * of the fake host and which time range it shows. Where a press lands decides whether it starts a
 * seek or pan, a scrub, a threshold change or a move of the overview's window. The host records
 * seeks without moving its playhead, so tests set playback through playAt. Worked values rest on a
 * 10 s clip across 800 pixels, 80 pixels a second when nothing is zoomed. The last test mixes
 * gestures at random and checks only that the range stays valid.
 */
#include "tests/waveview/WaveViewFixture.h"
#include "waveview/ThresholdMenu.h"
#include "waveview/WaveGeometry.h"

#include <random>

using namespace wavetest;

namespace
{

constexpr float waveY = 150.0f; // in the waveform area, away from the lines

class Interaction : public WaveViewTest
{
protected:
    static constexpr float rulerY = height - 48 + 7;
    static constexpr float overviewY = height - 14;

    void wheel(float x, float deltaX, float deltaY, juce::ModifierKeys mods = {})
    {
        // The braces zero the fields that are not set below, so no stray flag reaches the view.
        juce::MouseWheelDetails details{};
        details.deltaX = deltaX;
        details.deltaY = deltaY;
        view.mouseWheelMove(mouse(view, x, waveY, x, waveY, false, mods), details);
    }

    void playAt(double seconds, bool playing = true)
    {
        // The host changes first, because the display handed to the view is built from the host's
        // playhead.
        host.playhead = {true, true, seconds, playing};
        view.setDisplay(host.getDisplay(), true);
    }

    double shownPlayhead() const { return view.getDisplay().playhead.seconds; }
};

} // namespace

TEST_F(Interaction, AClickSeeksAndADragPansWithoutSeeking)
{
    click(200.0f, waveY);
    ASSERT_EQ(host.seeks, std::vector<double>{2.5});
    // The view shows the new place at once, although the fake host's playhead has not moved.
    EXPECT_DOUBLE_EQ(shownPlayhead(), 2.5);

    view.zoomBy(2.0); // 2.5 s to 7.5 s
    press(400.0f, waveY);
    drag(240.0f, waveY); // 160 pixels left: the content moves with the pointer
    release(240.0f, waveY);
    EXPECT_EQ(host.seeks.size(), 1u);
    // 160 of 800 pixels in a 5 s view is 1 s, so the start goes from 2.5 to 3.5.
    EXPECT_DOUBLE_EQ(view.getView().start, 2.5 + 160.0 / width * 5.0);
    EXPECT_DOUBLE_EQ(view.getView().span, 5.0);
}

TEST_F(Interaction, APressOnAThresholdLineSetsItAtOnceWithinTheControlsRange)
{
    // The cast cuts 63.25 to 63. The second line mirrors the first about the centre, and the cases
    // press 0, 9 or 10 pixels from a line, all within the grab distance.
    const auto upper = static_cast<int>(lineY(-45.0)); // 63.25
    const auto lower = waveH - upper;
    struct Case
    {
        const char* name;
        int pressY, dragY;
        float draggedDb;
    };
    const Case cases[] = {
        {"above the area", upper - 9, -40, -10.0f},
        {"onto the centre", lower + 9, waveH / 2, -70.0f},
        {"to the bottom", lower, waveH - 1, -10.0f},
        {"along the line", upper + 10, upper, vornwave::thresholdForY(upper, waveH)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Puts the line back at its default of -45 dB, since the case before has moved it and the
        // press positions are worked out from there.
        host.controls = {};
        host.controls.preRollMs = 33.0f;
        host.controlsSet.clear();
        show(host.getDisplay());

        press(400.0f, static_cast<float>(c.pressY));
        ASSERT_EQ(host.controlsSet.size(), 1u);
        // The threshold comes from the pointer's own height, not from how far it moved, so a press
        // 9 pixels off the line already shifts it.
        EXPECT_EQ(host.controlsSet.back().thresholdDb, vornwave::thresholdForY(c.pressY, waveH));
        drag(400.0f, static_cast<float>(c.dragY));
        EXPECT_EQ(host.controlsSet.back().thresholdDb, c.draggedDb);
        EXPECT_EQ(host.controlsSet.back().preRollMs, 33.0f); // nothing else changes
        release(400.0f, static_cast<float>(c.dragY));
    }
    EXPECT_TRUE(host.seeks.empty());
    EXPECT_DOUBLE_EQ(view.getView().start, 0.0);

    host.controlsSet.clear();
    press(400.0f, static_cast<float>(upper - 11)); // beyond the grab distance: a pan
    EXPECT_TRUE(host.controlsSet.empty());
}

// A drag of the threshold line belongs to the clip it began on, even when the host shows
// another clip before the drag ends; a later press goes to the clip shown then.
TEST_F(Interaction, AThresholdDragStaysWithTheClipItBeganOn)
{
    auto a = host.display;
    a.clipId = "A";
    show(a);
    const auto upper = lineY(-45.0);
    press(400.0f, upper);
    auto b = a;
    b.clipId = "B";
    show(b);
    drag(400.0f, upper - 20.0f);
    release(400.0f, upper - 20.0f);
    // The press and the drag each send one change; the release adds none.
    ASSERT_EQ(host.changedClips.size(), 2u);
    EXPECT_EQ(host.changedClips[0], "A");
    EXPECT_EQ(host.changedClips[1], "A");

    // The drag changed the host's controls, so the display is shown again to put the line where
    // the next press looks for it.
    show(host.getDisplay());
    press(400.0f, lineY(host.controls.thresholdDb));
    release(400.0f, lineY(host.controls.thresholdDb));
    ASSERT_EQ(host.changedClips.size(), 3u);
    EXPECT_EQ(host.changedClips[2], "B");
}

TEST_F(Interaction, ADoubleClickOnALineResetsTheThreshold)
{
    host.controls.thresholdDb = -30.0f;
    show(host.getDisplay());
    view.mouseDoubleClick(mouse(view, 400.0f, 120.0f, 400.0f, 120.0f)); // between the lines
    EXPECT_TRUE(host.controlsSet.empty());
    // Four pixels off the line is still a hit. No press is sent before the double click, so the
    // one recorded change is its own.
    const auto y = lineY(-30.0) + 4.0f;
    view.mouseDoubleClick(mouse(view, 400.0f, y, 400.0f, y));
    ASSERT_EQ(host.controlsSet.size(), 1u);
    EXPECT_EQ(host.controlsSet.back().thresholdDb, -45.0f);
}

// The threshold menu's one item.
juce::PopupMenu::Item onlyItem(const juce::PopupMenu& menu)
{
    juce::PopupMenu::MenuItemIterator items(menu);
    if (!items.next())
        return {};
    // Copied, because next() moves the iterator on and the callers pass a temporary menu. An empty
    // menu has already returned a default item, whose empty text fails the callers' comparisons.
    auto item = items.getItem();
    EXPECT_FALSE(items.next()) << "one item only";
    return item;
}

TEST_F(Interaction, TheLinesMenuSetsTheClipsSuggestedThresholdOrSaysWhyThereIsNone)
{
    host.controls.preRollMs = 33.0f;
    auto display = clipDisplay(constantEnvelope(10.0, 0.5f));
    vorn::ThresholdSuggestion suggested;
    // Here none means that nothing is missing, so the suggested level counts.
    suggested.missing = vorn::NoSuggestion::none;
    suggested.thresholdDb = -52.3f;
    display.suggestion = suggested;
    show(display);

    const auto item = onlyItem(view.thresholdMenu());
    EXPECT_EQ(item.text, "Set from this clip's noise floor (-52.3 dB)");
    ASSERT_TRUE(item.isEnabled);
    ASSERT_NE(item.action, nullptr);
    item.action();
    ASSERT_EQ(host.controlsSet.size(), 1u);
    EXPECT_EQ(host.controlsSet.back().thresholdDb, -52.3f);
    EXPECT_EQ(host.controlsSet.back().preRollMs, 33.0f); // nothing else changes

    vorn::ThresholdSuggestion silent;
    silent.missing = vorn::NoSuggestion::digitalSilence;
    struct Case
    {
        bool hasRegion;
        std::optional<vorn::ThresholdSuggestion> suggestion;
        const char* text;
    };
    // The last case lacks a suggestion as well, which shows that having no clip is reported ahead
    // of a clip still being read.
    const Case cases[] = {
        {true, std::nullopt, "Set from this clip's noise floor (the clip is still being read)"},
        {true, silent, "Set from this clip's noise floor (the clip is digital silence)"},
        {false, std::nullopt, "Set from this clip's noise floor (no clip is shown)"},
    };
    for (const auto& c : cases)
    {
        display.hasRegion = c.hasRegion;
        display.suggestion = c.suggestion;
        show(display);
        const auto disabled = onlyItem(view.thresholdMenu());
        EXPECT_EQ(disabled.text, c.text);
        EXPECT_FALSE(disabled.isEnabled) << c.text;
        EXPECT_EQ(disabled.action, nullptr) << c.text;
    }
}

TEST_F(Interaction, TheOverviewMovesAndResizesTheWindow)
{
    view.zoomBy(4.0);         // 3.75 s to 6.25 s: the window spans x 300 to 500
    press(302.0f, overviewY); // its start edge, dragged to the right as far as it goes
    drag(700.0f, overviewY);
    release(700.0f, overviewY);
    // The end stays at 6.25 s while x 700 asks for 8.75 s, so the start stops at 6.0, the shortest
    // span of 0.25 s before the end.
    EXPECT_DOUBLE_EQ(view.getView().span, 0.25);
    EXPECT_DOUBLE_EQ(view.getView().start + view.getView().span, 6.25);

    press(500.0f, overviewY); // the end edge, to x 600
    drag(600.0f, overviewY);
    EXPECT_DOUBLE_EQ(view.getView().start, 6.0);
    EXPECT_DOUBLE_EQ(view.getView().span, 1.5);
    release(600.0f, overviewY);

    press(100.0f, overviewY); // outside: centred on the pointer at once
    // x 100 is 1.25 s, and half the 1.5 s span before it is 0.5. The 80 pixels dragged next add 1
    // s.
    EXPECT_DOUBLE_EQ(view.getView().start, 0.5);
    drag(180.0f, overviewY); // and moved from there
    EXPECT_DOUBLE_EQ(view.getView().start, 1.5);
    EXPECT_DOUBLE_EQ(view.getView().span, 1.5);
    release(180.0f, overviewY);
    EXPECT_TRUE(host.seeks.empty());
}

TEST_F(Interaction, ScrubbingSeeksAtMostOncePer60Milliseconds)
{
    press(80.0f, rulerY);
    const std::pair<juce::uint32, float> moves[] = {{10, 100.0f},  {59, 120.0f},  {60, 140.0f},
                                                    {100, 160.0f}, {121, 180.0f}, {400, 900.0f}};
    const auto start = now;
    for (const auto& [ms, x] : moves)
    {
        now = start + ms;
        drag(x, rulerY);
    }
    release(900.0f, rulerY);
    // The press seeks to 80 / 80 = 1 s. The moves at 10 and 59 ms come too soon, and 60 ms is just
    // enough for 1.75. 100 ms is only 40 after that, 121 ms gives 2.25, and x 900 is held to the
    // clip's end at 10. The release adds no seek.
    EXPECT_EQ(host.seeks, (std::vector<double>{1.0, 1.75, 2.25, 10.0}));
}

TEST_F(Interaction, CtrlScrollZoomsAboutThePointerAndPlainScrollPans)
{
    view.zoomBy(2.0); // 2.5 s to 7.5 s
    wheel(0.0f, 0.0f, 0.5f, juce::ModifierKeys::ctrlModifier);
    EXPECT_DOUBLE_EQ(view.getView().start, 2.5);
    // A vertical delta of 0.5 zooms by e, and with the pointer on the left edge the start stays
    // put.
    EXPECT_NEAR(view.getView().span, 5.0 / std::exp(1.0), 1e-12);

    view.showAll();
    view.zoomBy(2.0);
    wheel(400.0f, 0.25f, 0.125f); // horizontal: half a span per unit, towards earlier times
    // 0.25 of half a 5 s span is 0.625 s, taken from 2.5. The smaller vertical delta adds nothing.
    EXPECT_DOUBLE_EQ(view.getView().start, 1.875);
    view.mouseMagnify(mouse(view, 800.0f, waveY, 800.0f, waveY), 2.0f);
    // The pointer is on the right edge, so the end at 1.875 + 5 is what the zoom holds still.
    EXPECT_DOUBLE_EQ(view.getView().start + view.getView().span, 6.875);
    EXPECT_DOUBLE_EQ(view.getView().span, 2.5);
}

TEST_F(Interaction, FollowsThePlayheadAt60PercentUntilTheUserPans)
{
    view.zoomBy(5.0); // 4 s to 6 s
    playAt(5.0);
    // 5.0 is halfway across the view, short of 60 percent, so nothing moves. 5.5 is at 75 percent
    // and pulls the start to 4.3.
    EXPECT_DOUBLE_EQ(view.getView().start, 4.0);
    playAt(5.5);
    EXPECT_DOUBLE_EQ(view.getView().start, 5.5 - 0.6 * 2.0);
    playAt(1.0); // left of the view: back at a quarter
    EXPECT_DOUBLE_EQ(view.getView().start, 0.5);

    wheel(400.0f, 0.0f, -0.5f); // a pan suspends following...
    const auto panned = view.getView().start;
    // The pan left the view at 1 s to 3 s, so this playhead is at its right edge, where following
    // would have moved it.
    playAt(3.0);
    EXPECT_DOUBLE_EQ(view.getView().start, panned);
    playAt(3.0, false); // ...until playback starts again
    playAt(4.0);
    EXPECT_DOUBLE_EQ(view.getView().start, 4.0 - 0.6 * 2.0);

    wheel(400.0f, 0.0f, -0.5f);
    view.showAll(); // show-all also ends the suspension
    view.zoomBy(5.0);
    playAt(9.0);
    EXPECT_DOUBLE_EQ(view.getView().start, 9.0 - 0.6 * 2.0);

    view.toggleFollow();
    playAt(1.0);
    EXPECT_DOUBLE_EQ(view.getView().start, 9.0 - 0.6 * 2.0);
    EXPECT_FALSE(view.isFollowing());
}

TEST_F(Interaction, TheTimerPollsOnlyWhilePlaying)
{
    view.zoomBy(5.0);
    playAt(5.0, false);
    // Only the host changes here, so the view can learn of it through the timer's poll alone.
    host.playhead.seconds = 5.9;
    view.timerCallback();
    EXPECT_DOUBLE_EQ(shownPlayhead(), 5.0);

    playAt(5.0);
    host.playhead.seconds = 5.9;
    view.timerCallback();
    EXPECT_DOUBLE_EQ(shownPlayhead(), 5.9);
    EXPECT_DOUBLE_EQ(view.getView().start, 5.9 - 0.6 * 2.0);
}

// The view shows a seek until the host, playing, reports having moved on from where it was.
TEST_F(Interaction, ShowsAPendingSeekUntilTheHostMovesOn)
{
    playAt(1.0, false);
    click(400.0f, waveY);
    // The host still reports 1.0, the place before the click, and the view must keep showing the
    // 5.0 it asked for.
    host.playhead.recent = false;
    view.setDisplay(host.getDisplay(), true);
    EXPECT_DOUBLE_EQ(shownPlayhead(), 5.0);

    playAt(1.03); // playing, but not yet away from the seek's origin
    EXPECT_DOUBLE_EQ(shownPlayhead(), 5.0);
    playAt(5.02);
    EXPECT_DOUBLE_EQ(shownPlayhead(), 5.02);
    playAt(6.0);
    EXPECT_DOUBLE_EQ(shownPlayhead(), 6.0);
}

TEST_F(Interaction, ANewClipIsShownWholeAndAMissingOneIgnoresTheMouse)
{
    view.zoomBy(4.0);
    show(clipDisplay(constantEnvelope(3.0, 0.5f)));
    EXPECT_DOUBLE_EQ(view.getView().start, 0.0);
    EXPECT_DOUBLE_EQ(view.getView().span, 3.0);
    EXPECT_FALSE(view.canZoomOut());
    EXPECT_TRUE(view.canZoomIn());

    show(clipDisplay(constantEnvelope(0.1, 0.5f)));
    // The clip is shorter than the usual shortest span of 0.25 s, so the limit drops to the clip's
    // length and the whole clip is already the closest zoom.
    EXPECT_DOUBLE_EQ(view.getView().minSpan, 0.1);
    EXPECT_FALSE(view.canZoomIn());

    auto reading = host.display;
    reading.envelope = nullptr;
    show(reading);
    click(400.0f, waveY);
    press(400.0f, lineY(-45.0));
    press(100.0f, overviewY);
    view.zoomBy(2.0);
    EXPECT_TRUE(host.seeks.empty());
    EXPECT_TRUE(host.controlsSet.empty());
    // Without an envelope the zoom is ignored too, and the range of the clip shown before remains.
    EXPECT_DOUBLE_EQ(view.getView().span, 0.1);
}

TEST_F(Interaction, ChoosesTheCursorByPosition)
{
    // The overview's window now spans x 300 to 500, so the case at 296 is four pixels outside its
    // start edge and still resizes.
    view.zoomBy(4.0);
    struct Case
    {
        float x, y;
        juce::MouseCursor::StandardCursorType cursor;
    };
    const Case cases[] = {
        {400.0f, waveY, juce::MouseCursor::DraggingHandCursor},
        {400.0f, lineY(-45.0) + 5.0f, juce::MouseCursor::UpDownResizeCursor},
        {400.0f, rulerY, juce::MouseCursor::PointingHandCursor},
        {296.0f, overviewY, juce::MouseCursor::LeftRightResizeCursor},
        {400.0f, overviewY, juce::MouseCursor::DraggingHandCursor},
        {400.0f, height - 31.0f, juce::MouseCursor::NormalCursor}, // the gap
    };
    for (const auto& c : cases)
    {
        view.mouseMove(mouse(view, c.x, c.y, c.x, c.y));
        EXPECT_TRUE(view.getMouseCursor() == juce::MouseCursor(c.cursor)) << c.x << ", " << c.y;
    }
}

// Whatever the user does, the visible range stays inside the clip and no shorter than allowed.
TEST_F(Interaction, RandomGesturesKeepTheRangeValid)
{
    // Fixed, so a failing step can be reached again with the same build. The standard leaves the
    // distributions' results to the library, so another one may give other gestures.
    const auto seed = 20261216u;
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> anyX(-200.0f, width + 200.0f),
        anyY(-50.0f, height + 50.0f);
    std::uniform_real_distribution<float> delta(-3.0f, 3.0f);
    std::uniform_int_distribution<int> gesture(0, 8);
    std::uniform_real_distribution<double> anyTime(-2.0, 12.0);

    for (int step = 0; step < 3000; ++step)
    {
        // Nine equally likely draws, two of them drags. Nothing pairs the presses, drags and
        // releases, so a drag may come without a press and a clip may change in the middle of one.
        switch (gesture(random))
        {
        case 0:
            press(anyX(random), anyY(random));
            break;
        case 1:
        case 2:
            drag(anyX(random), anyY(random));
            break;
        case 3:
            release(anyX(random), anyY(random));
            break;
        case 4:
            wheel(anyX(random), delta(random), delta(random),
                  juce::ModifierKeys(random() % 2 ? juce::ModifierKeys::ctrlModifier : 0));
            break;
        case 5:
            // The exponential keeps the factor positive, from about 0.05 to 20.
            view.mouseMagnify(mouse(view, anyX(random), waveY, 0.0f, waveY),
                              std::exp(delta(random)));
            break;
        case 6:
            view.zoomBy(std::exp(delta(random)));
            break;
        case 7:
            // Times run from before the clip's start to past the end of a 10 s one. One draw in
            // four is stopped, so playback also restarts and takes up following again after a pan.
            playAt(anyTime(random), random() % 4 != 0);
            break;
        default:
            // One time in three shows the whole clip; otherwise a new clip of 0.05 s to 19.95 s
            // arrives, some of them shorter than the usual shortest span.
            if (random() % 3 == 0)
                view.showAll();
            else
                show(clipDisplay(
                    constantEnvelope(0.05 + static_cast<int>(random() % 200) * 0.1, 0.5f)));
            break;
        }
        ASSERT_TRUE(rangeIsValid()) << "seed " << seed << ", step " << step;
    }
}
