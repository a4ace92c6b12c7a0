/*
 * Holds the view's state between paints: the clip shown, the visible range, the playhead and the
 * cached columns. A snapshot arrives through setDisplay, which refits the range only for a new
 * clip and then runs the playhead rules. While playback is active the timer fetches fresh playhead
 * readings and runs the same rules, repainting a few strips if the range stood still. Zooming and
 * following both change the one shared range, so each ends within the clip's bounds.
 */
#include "waveview/VornWaveView.h"

#include "waveview/WaveColumns.h"
#include "waveview/WaveGeometry.h"
#include "waveview/WaveTexts.h"

#include <cmath>

namespace
{

constexpr int frameMs = 16;
constexpr double followAt = 0.6;     // of the width, while the view scrolls with the playhead
constexpr double reenterAt = 0.25;   // of the width, when the playhead is left of the view
constexpr double hostMovedOn = 0.05; // seconds away from the seek's origin

} // namespace

VornWaveView::VornWaveView(VornEditorHost& editorHost) : host(editorHost)
{
    setTooltip(vornwave::viewTooltip());
    startTimer(frameMs);
}

VornWaveView::~VornWaveView() = default;

// Guards the divisions and range arithmetic elsewhere: rates and step size are positive, the
// region is not empty and there are levels to draw.
bool VornWaveView::isDrawable() const
{
    const auto* e = display.envelope.get();
    return display.hasRegion && e != nullptr && e->sampleRate > 0.0 && e->samplesPerStep > 0 &&
           !e->levels.empty() && display.sampleRate > 0.0 &&
           display.regionEnd > display.regionStart;
}

void VornWaveView::setDisplay(const VornDisplay& newDisplay, bool isBound)
{
    display = newDisplay;
    bound = isBound;

    // The envelope is compared by address, so a new segment list or threshold for the same clip
    // leaves zoom and scroll alone.
    const auto sameClip = display.envelope.get() == framedEnvelope &&
                          display.regionStart == framedStart && display.regionEnd == framedEnd;
    // A snapshot that can't be drawn leaves the framed values as they were, so the same clip
    // coming back keeps its zoom.
    if (!sameClip && isDrawable())
    {
        framedEnvelope = display.envelope.get();
        framedStart = display.regionStart;
        framedEnd = display.regionEnd;
        pendingSeek = -1.0;
        view.total = std::max(0.001, static_cast<double>(display.regionEnd - display.regionStart) /
                                         display.sampleRate);
        // A clip shorter than the limit can't be zoomed: at 0.1 seconds both total and minSpan are
        // 0.1.
        view.minSpan = std::min(view.total, view.minSpanLimit);
        view.start = 0.0;
        view.span = view.total;
    }

    // Must follow the refit, since the follow rule tests the playhead against the view's range.
    updatePlayhead();
    repaint();
}

void VornWaveView::setHover(int control, const juce::String& text)
{
    if (control == hoveredControl && text == hoverText)
        return;
    hoveredControl = control;
    hoverText = text;
    repaint();
}

void VornWaveView::zoomBy(double factor)
{
    if (!isDrawable())
        return;
    view.zoomAbout(0.5, factor);
    repaint();
}

void VornWaveView::showAll()
{
    if (!isDrawable())
        return;
    view.start = 0.0;
    view.span = view.total;
    userScrolled = false;
    repaint();
}

void VornWaveView::toggleFollow()
{
    follow = !follow;
    userScrolled = false;
    repaint();
}

bool VornWaveView::canZoomOut() const
{
    return isDrawable() && view.zoomedIn();
}

bool VornWaveView::canZoomIn() const
{
    return isDrawable() && view.span > view.minSpan * 1.001;
}

void VornWaveView::timerCallback()
{
    const auto& p = display.playhead;
    if (!isDrawable() || !(p.recent && p.playing))
        return;
    // A copy, because the old marks must be repainted as well as the new ones.
    const auto before = display.playhead;
    const auto viewBefore = view;
    display.playhead = host.playheadNow();
    updatePlayhead();
    // While the view stands still only the playhead's marks move: repainting just them spares
    // the whole view and the editor beneath it at every tick of playback.
    if (view.start == viewBefore.start && view.span == viewBefore.span &&
        repaintPlayheadMarks(before) && repaintPlayheadMarks(display.playhead))
        return;
    repaint();
}

bool VornWaveView::repaintPlayheadMarks(const VornPlayhead& p)
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto x = static_cast<float>(xOfTime(p.seconds));
    // Off the view, the mark sits at an edge; a full repaint covers that rare case.
    if (!p.known || x < 0.0f || x > static_cast<float>(w) || view.total <= 0.0)
        return false;

    const auto column = static_cast<int>(std::floor(x));
    repaint(column - 6, 0, 13, vornwave::waveHeight(h));
    const auto ruler = vornwave::rulerArea(w, h);
    const auto pillX = static_cast<int>(std::floor(vornwave::rulerPillX(x, w)));
    repaint(pillX - 2, ruler.getY() - 2, 63, ruler.getHeight() + 4);
    const auto overview = vornwave::overviewArea(w, h);
    const auto overviewX =
        overview.getX() +
        static_cast<int>(std::floor(p.seconds / view.total * overview.getWidth()));
    repaint(overviewX - 2, overview.getY(), 5, overview.getHeight());
    return true;
}

void VornWaveView::updatePlayhead()
{
    auto& p = display.playhead;
    // Taken before a pending seek replaces the reading below.
    lastPlayhead = p.seconds;

    const auto active = p.recent && p.playing;
    // Until the host has moved, the target is shown instead of the old position. With an origin of
    // 2.00 seconds, a playing host at 2.03 still shows the target; at 2.06 its own reading takes
    // over. While stopped, the target stays.
    if (active && std::abs(p.seconds - seekOrigin) > hostMovedOn)
        pendingSeek = -1.0;
    else if (pendingSeek >= 0.0)
    {
        p.known = true;
        p.seconds = pendingSeek;
    }

    if (active && !wasPlaying)
        userScrolled = false;
    wasPlaying = active;

    const auto position = p.seconds;
    if (isDrawable() && follow && p.recent && !userScrolled && view.zoomedIn() && position >= 0.0 &&
        position <= view.total)
    {
        // With start 20 and span 10, a playhead at 27 is past the 26 mark, so start becomes 21;
        // one at 18 gives 15.5. Near the clip's end clamp() holds start back, and the playhead
        // runs on towards the right edge.
        if (position < view.start)
            view.start = position - reenterAt * view.span;
        else if (position > view.start + followAt * view.span)
            view.start = position - followAt * view.span;
        view.clamp();
    }
}

const std::vector<vorn::Column>& VornWaveView::columnsFor(Cache& cache, double from, double to,
                                                          int count)
{
    // Pointers are compared, not contents, so levels changed in place don't cause a new
    // computation. The returned reference shows other columns once the same cache is refilled.
    if (cache.envelope == display.envelope && cache.segments == display.segments &&
        cache.regionStart == display.regionStart && cache.sampleRate == display.sampleRate &&
        cache.from == from && cache.to == to && cache.count == count)
        return cache.columns;

    cache.columns.clear();
    if (display.envelope != nullptr)
        cache.columns =
            vornwave::computeColumns(*display.envelope, display.segments.get(), display.sampleRate,
                                     display.regionStart, from, to, count);
    else
        cache.columns.resize(static_cast<size_t>(std::max(count, 0)));
    cache.envelope = display.envelope;
    cache.segments = display.segments;
    cache.regionStart = display.regionStart;
    cache.sampleRate = display.sampleRate;
    cache.from = from;
    cache.to = to;
    cache.count = count;
    return cache.columns;
}
