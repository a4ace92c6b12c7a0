#include "waveview/VornWaveView.h"

#include "waveview/RulerLabels.h"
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

namespace
{

bool samePlayhead(const VornPlayhead& a, const VornPlayhead& b)
{
    return a.known == b.known && a.recent == b.recent && a.seconds == b.seconds &&
           a.playing == b.playing;
}

// Whether anything the view draws differs between two snapshots, the playhead aside.
bool samePicture(const VornDisplay& a, const VornDisplay& b)
{
    return a.hasRegion == b.hasRegion && a.name == b.name && a.envelope == b.envelope &&
           a.segments == b.segments && a.regionStart == b.regionStart &&
           a.regionEnd == b.regionEnd && a.sampleRate == b.sampleRate &&
           a.controls.thresholdDb == b.controls.thresholdDb &&
           a.controls.depthDb == b.controls.depthDb && a.controls.roomTone == b.controls.roomTone &&
           a.roomToneMissing == b.roomToneMissing;
}

} // namespace

void VornWaveView::setDisplay(const VornDisplay& newDisplay, bool isBound)
{
    const auto before = display;
    const auto viewBefore = view;
    const auto wasBound = bound;
    display = newDisplay;
    bound = isBound;

    const auto sameClip = display.envelope.get() == framedEnvelope &&
                          display.regionStart == framedStart && display.regionEnd == framedEnd;
    if (!sameClip && isDrawable())
    {
        framedEnvelope = display.envelope.get();
        framedStart = display.regionStart;
        framedEnd = display.regionEnd;
        pendingSeek = -1.0;
        view.total = std::max(0.001, static_cast<double>(display.regionEnd - display.regionStart) /
                                         display.sampleRate);
        view.minSpan = std::min(view.total, view.minSpanLimit);
        view.start = 0.0;
        view.span = view.total;
    }

    updatePlayhead();
    // The envelope and segments compared here are held by `before`, so an equal address is the
    // same list. An idle view repaints nothing; a moved playhead, only its marks.
    const auto stillView = view.start == viewBefore.start && view.span == viewBefore.span &&
                           view.total == viewBefore.total;
    if (!stillView || bound != wasBound || !samePicture(before, display))
        repaint();
    else if (!samePlayhead(before.playhead, display.playhead) &&
             !(repaintPlayheadMarks(before.playhead) && repaintPlayheadMarks(display.playhead)))
        repaint();

    const auto& p = display.playhead;
    if (isDrawable() && p.recent && p.playing)
    {
        if (!isTimerRunning())
            startTimer(frameMs);
    }
    else
        stopTimer();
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
        return stopTimer();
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
    // The pill, and whole any label it covers or uncovers.
    const auto ruler = vornwave::rulerArea(w, h).toFloat();
    auto rulerStrip = vornwave::rulerPillBox(x, w, ruler);
    for (const auto& label : vornwave::rulerLabels(view.start, view.span, w, ruler))
        if (label.box.intersects(rulerStrip))
            rulerStrip = rulerStrip.getUnion(label.box);
    repaint(rulerStrip.expanded(1.0f, 2.0f).getSmallestIntegerContainer());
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
    const auto sameLevels = cache.envelope == display.envelope &&
                            cache.regionStart == display.regionStart &&
                            cache.sampleRate == display.sampleRate && cache.from == from &&
                            cache.to == to && cache.count == count;
    if (sameLevels && cache.segments == display.segments)
        return cache.columns;

    // The levels depend on the envelope alone: a new segment list, as every change of a trim
    // control brings, only sorts the columns again into kept and cut.
    if (sameLevels && display.envelope != nullptr)
        vornwave::markKept(cache.columns, *display.envelope, display.segments.get(),
                           display.sampleRate, display.regionStart, from, to);
    else if (display.envelope != nullptr)
        cache.columns =
            vornwave::computeColumns(*display.envelope, display.segments.get(), display.sampleRate,
                                     display.regionStart, from, to, count);
    else
        cache.columns.assign(static_cast<size_t>(std::max(count, 0)), {});
    cache.envelope = display.envelope;
    cache.segments = display.segments;
    cache.regionStart = display.regionStart;
    cache.sampleRate = display.sampleRate;
    cache.from = from;
    cache.to = to;
    cache.count = count;
    return cache.columns;
}
