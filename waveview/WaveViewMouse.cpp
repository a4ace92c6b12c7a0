// VornWaveView's answers to the mouse: seek, pan, threshold, overview window, scrub and zoom.
#include "waveview/VornWaveView.h"

#include "waveview/ThresholdMenu.h"
#include "waveview/WaveGeometry.h"

#include <cmath>

namespace
{

// Turns pointer, wheel and pinch events into changes of the visible time range, the threshold and
// the playhead. mouseDown chooses one dragMode from where the press lands and saves the view and
// pointer; mouseDrag acts on that mode until mouseUp ends it. Range changes stay in view, while
// thresholds and seeks also go out through host. mouseMove repeats the hit tests of mouseDown to
// choose the cursor, so the two must be changed together.
constexpr juce::uint32 scrubIntervalMs = 60;
constexpr double resetThresholdDb = -45.0;

// Right and bottom edges are excluded, so touching areas share no pixel: at height 200 the
// waveform ends at row 151 and the ruler begins at 152.
bool inside(const juce::Rectangle<int>& area, int x, int y)
{
    return x >= area.getX() && x < area.getRight() && y >= area.getY() && y < area.getBottom();
}

} // namespace

// The overview's width stands for the whole clip: with 800 pixels and 40 s, x = 200 is 10 s.
// Dragging past either side gives 0 or view.total.
double VornWaveView::timeOfOverviewX(int x) const
{
    return std::clamp(static_cast<double>(x) / getWidth() * view.total, 0.0, view.total);
}

void VornWaveView::setThreshold(float thresholdDb)
{
    // A drag of the line belongs to the clip it began on, whichever the host shows by now.
    setThresholdOf(dragMode == thresholdDrag ? dragClip : display.clipId, thresholdDb);
}

void VornWaveView::setThresholdOf(const juce::String& clipId, float thresholdDb)
{
    host.changeControl(clipId, [thresholdDb](vorn::Controls& c) { c.thresholdDb = thresholdDb; });
}

void VornWaveView::setThresholdFromY(int y)
{
    // The distance from the centre counts, so either line can be dragged: at height 200 the centre
    // is 76 and the amplitude 74, and y = 39 gives half of it, -36 dB.
    setThreshold(vornwave::thresholdForY(y, vornwave::waveHeight(getHeight())));
}

juce::PopupMenu VornWaveView::thresholdMenu()
{
    // The callback keeps the clip id from when the menu was built, so a later choice still goes to
    // that clip.
    return vornwave::thresholdMenu(display, [this, clip = display.clipId](float thresholdDb)
                                   { setThresholdOf(clip, thresholdDb); });
}

void VornWaveView::zoomAboutPointer(double x, double factor)
{
    view.zoomAbout(std::clamp(x / getWidth(), 0.0, 1.0), factor);
}

void VornWaveView::seekFromMouse(const juce::MouseEvent& e)
{
    // Only moves of a ruler drag are thinned to one seek per 60 ms; the press that starts one, and
    // a click in the waveform, pass.
    const auto now = clock();
    if (dragMode == scrubDrag && e.mouseWasDraggedSinceMouseDown() &&
        now - lastSeekMs < scrubIntervalMs)
        return;

    lastSeekMs = now;
    // A seek leaves pendingSeek at 0 or more, so during a run of them seekOrigin keeps the
    // playhead from before the first.
    if (pendingSeek < 0.0)
        seekOrigin = lastPlayhead;

    const auto t = static_cast<double>(e.x) / getWidth() * view.span + view.start;
    pendingSeek = t < 0.0 ? 0.0 : std::min(t, view.total);
    host.seekTo(pendingSeek);
    // The drawn playhead jumps at once instead of waiting for the host to report the new position.
    display.playhead.known = true;
    display.playhead.seconds = pendingSeek;
    repaint();
}

void VornWaveView::mouseDown(const juce::MouseEvent& e)
{
    // Cleared before the early return, so a press without a drawable clip cannot continue an older
    // drag.
    dragMode = noDrag;
    if (!isDrawable())
        return;

    viewAtDown = view;
    downX = e.x;
    const auto w = getWidth();
    const auto h = getHeight();
    const auto waveH = vornwave::waveHeight(h);

    if (inside(vornwave::rulerArea(w, h), e.x, e.y))
    {
        dragMode = scrubDrag;
        seekFromMouse(e);
    }
    else if (inside(vornwave::overviewArea(w, h), e.x, e.y))
    {
        userScrolled = true;
        const auto x0 = view.start / view.total * w;
        const auto x1 = (view.start + view.span) / view.total * w;
        // The start edge is tested first and wins when a narrow window puts both edges within
        // reach.
        if (std::abs(e.x - x0) <= vornwave::edgeGrab)
            dragMode = overviewStartEdge;
        else if (std::abs(e.x - x1) <= vornwave::edgeGrab)
            dragMode = overviewEndEdge;
        else
        {
            // A press outside the window first centres it there. viewAtDown is taken again, or the
            // first drag step would jump back to the old place.
            if (e.x < x0 || e.x > x1)
            {
                view.start = timeOfOverviewX(e.x) - view.span / 2.0;
                view.clamp();
                viewAtDown = view;
                repaint();
            }
            dragMode = overviewMove;
        }
    }
    else if (inside(vornwave::waveArea(w, h), e.x, e.y))
    {
        const bool onLine = vornwave::nearThresholdLine(e.y, display.controls.thresholdDb, waveH);
        if (onLine && e.mods.isPopupMenu())
            vornwave::showThresholdMenu(*this, thresholdMenu());
        else if (onLine)
        {
            // Both must be set before setThresholdFromY, because setThreshold picks its clip by
            // them.
            dragMode = thresholdDrag;
            dragClip = display.clipId;
            setThresholdFromY(e.y);
        }
        else
        {
            dragMode = panDrag;
            userScrolled = true;
        }
    }
}

void VornWaveView::mouseDrag(const juce::MouseEvent& e)
{
    if (!isDrawable())
        return;

    const auto w = getWidth();
    switch (dragMode)
    {
    case thresholdDrag:
        setThresholdFromY(e.y);
        break;
    case panDrag:
        // Measured from the state at the press, so clamped steps do not add up. With 10 s over 800
        // pixels, dragging 80 to the right moves the start 1 s earlier.
        view.start = viewAtDown.start - (e.x - downX) * viewAtDown.span / w;
        view.clamp();
        break;
    case overviewMove:
        view.start = viewAtDown.start + static_cast<double>(e.x - downX) / w * view.total;
        view.clamp();
        break;
    case overviewStartEdge:
    {
        // The right edge stays where it was at the press, and the start stops minSpan before it.
        const auto right = viewAtDown.start + viewAtDown.span;
        view.start = std::min(timeOfOverviewX(e.x), right - view.minSpan);
        view.span = right - view.start;
        view.clamp();
        break;
    }
    case overviewEndEdge:
        view.start = viewAtDown.start;
        view.span = timeOfOverviewX(e.x) - view.start;
        view.clamp();
        break;
    case scrubDrag:
        seekFromMouse(e);
        break;
    default:
        break;
    }
    repaint();
}

void VornWaveView::mouseUp(const juce::MouseEvent& e)
{
    // A pan that never moved was a click, and seeks.
    if (dragMode == panDrag && !e.mouseWasDraggedSinceMouseDown() && isDrawable() &&
        inside(vornwave::waveArea(getWidth(), getHeight()), e.x, e.y))
        seekFromMouse(e);
    dragMode = noDrag;
}

void VornWaveView::mouseDoubleClick(const juce::MouseEvent& e)
{
    const auto waveH = vornwave::waveHeight(getHeight());
    if (!isDrawable() || !inside(vornwave::waveArea(getWidth(), getHeight()), e.x, e.y) ||
        !vornwave::nearThresholdLine(e.y, display.controls.thresholdDb, waveH))
        return;

    setThreshold(static_cast<float>(resetThresholdDb));
}

void VornWaveView::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (!isDrawable())
        return;

    // The exponential makes opposite turns cancel: 0.25 gives a factor of 1.65 and -0.25 gives
    // 0.61.
    if (e.mods.isCommandDown() || e.mods.isCtrlDown())
        zoomAboutPointer(e.x, std::exp(2.0 * wheel.deltaY));
    else
    {
        // Only the stronger axis scrolls, so a slanted swipe does not count twice; a delta of 1
        // moves half the visible span.
        const auto d =
            std::abs(wheel.deltaX) > std::abs(wheel.deltaY) ? wheel.deltaX : wheel.deltaY;
        view.start -= 0.5 * d * view.span;
        view.clamp();
        userScrolled = true;
    }
    repaint();
}

void VornWaveView::mouseMagnify(const juce::MouseEvent& e, float scale)
{
    // Written as a negation so that NaN is turned away as well.
    if (!isDrawable() || !(scale > 0.0f))
        return;
    zoomAboutPointer(e.x, scale);
    repaint();
}

void VornWaveView::mouseMove(const juce::MouseEvent& e)
{
    if (!isDrawable())
        return;

    const auto w = getWidth();
    const auto h = getHeight();
    auto shape = juce::MouseCursor::NormalCursor;
    if (inside(vornwave::overviewArea(w, h), e.x, e.y))
    {
        const auto x0 = view.start / view.total * w;
        const auto x1 = (view.start + view.span) / view.total * w;
        const auto onEdge =
            std::abs(e.x - x0) <= vornwave::edgeGrab || std::abs(e.x - x1) <= vornwave::edgeGrab;
        shape = onEdge ? juce::MouseCursor::LeftRightResizeCursor
                       : juce::MouseCursor::DraggingHandCursor;
    }
    else if (inside(vornwave::rulerArea(w, h), e.x, e.y))
        shape = juce::MouseCursor::PointingHandCursor;
    else if (inside(vornwave::waveArea(w, h), e.x, e.y))
        shape =
            vornwave::nearThresholdLine(e.y, display.controls.thresholdDb, vornwave::waveHeight(h))
                ? juce::MouseCursor::UpDownResizeCursor
                : juce::MouseCursor::DraggingHandCursor;
    setMouseCursor(shape);
}
