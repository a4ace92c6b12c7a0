/*
 * Lays the track's clips and missing recordings side by side as pixel spans, paints them under a
 * time ruler, and turns mouse input into calls of the owner's callbacks. layout() is the centre:
 * it derives the spans from the zoom, the scroll and the two lists of the track, and painting, hit
 * tests and the conversions between samples and pixels all go through it. The track is read anew
 * each time and never changed here; moves and removals are left to the callbacks. Scroll changes
 * end in scrollTo() or zoomToFit(), which keep the scroll bar in step. The ruler and clips are
 * cached as a picture, with the drop marker and the playhead drawn over it.
 */
#include "TrackTimeline.h"

#include "family/FamilyFont.h"
#include "family/FamilyLookAndFeel.h"
#include "family/FormatTime.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zrtarrow
{

namespace
{

// The widest a missing clip's block gets, in pixels; missingWidth() narrows it when there are
// many.
constexpr float missingSlot = 96.0f;
// No closer than this: an envelope step is a millisecond, a few pixels wide here.
constexpr double maximumZoom = 1.0 / 12.0;
// A drag further than this from the track takes the clip out of it.
constexpr float dragOutDistance = 40.0f;
// The quietest level the waveform shows.
constexpr float floorDb = -70.0f;

} // namespace

TrackTimeline::TrackTimeline(const TrackSource& editTrack) : track(editTrack)
{
    // paint() covers the whole area in each case, so nothing behind the component needs drawing.
    setOpaque(true);
    scrollBar.setAutoHide(false);
    scrollBar.addListener(this);
    addAndMakeVisible(scrollBar);
}

TrackTimeline::~TrackTimeline()
{
    scrollBar.removeListener(this);
}

void TrackTimeline::setPlayhead(long long samples, bool playing)
{
    // An unchanged position costs no repaint, however often the owner reports it.
    if (samples == playhead)
        return;
    playhead = samples;
    // At fit the whole track is in view, so there is nothing to follow.
    if (playing && !userScrolled && !fit)
    {
        const auto x = xOf(samples);
        // Pages so that the playhead lands a tenth of the view in from the left. With a width of
        // 1016 the visible width is 1000: a playhead at x 990 is past 988, the scroll grows by 982
        // - 100 = 882, and the playhead shows at 108. Near the track's end scrollTo() clamps this,
        // and the playhead runs on to the right edge.
        if (x < margin || x > static_cast<float>(getWidth()) - margin - 20.0f)
            scrollTo(scroll + static_cast<double>(x - margin) - 0.1 * visibleWidth());
    }
    repaint();
}

float TrackTimeline::missingWidth() const
{
    const auto count = track.getMissing().size();
    if (count == 0)
        return 0.0f;
    // All missing blocks together take at most half the view, which leaves getZoom() pixels for
    // the clips. With 1000 visible pixels, 4 blocks get 96 each, but 10 get 50.
    return juce::jmin(missingSlot,
                      static_cast<float>(visibleWidth()) * 0.5f / static_cast<float>(count));
}

double TrackTimeline::visibleWidth() const
{
    // At least one pixel, so that the zoom and the scroll bar's range stay positive before the
    // component has a size.
    return juce::jmax(1.0, static_cast<double>(getWidth()) - 2.0 * margin);
}

double TrackTimeline::getZoom() const
{
    // At fit the zoom is worked out on every call, so a resize or an added clip refits the view
    // without any event. The missing blocks take pixels but hold no samples, so their width comes
    // off first: with 1000 visible pixels and two blocks of 96, the clips share 808. An empty
    // track counts as one sample to avoid dividing by zero.
    const auto length = static_cast<double>(juce::jmax<long long>(1, track.getLength()));
    const auto fitZoom =
        (visibleWidth() - missingWidth() * static_cast<double>(track.getMissing().size())) / length;
    return fit ? juce::jmax(1e-9, fitZoom) : zoom;
}

double TrackTimeline::totalWidth() const
{
    // layout() adds up the clips' own lengths, while this uses the track's length. The two agree
    // as long as the clips follow one another without gaps.
    return getZoom() * static_cast<double>(track.getLength()) +
           missingWidth() * static_cast<double>(track.getMissing().size());
}

std::vector<TrackTimeline::Span> TrackTimeline::layout() const
{
    const auto& clips = track.getClips();
    const auto& missing = track.getMissing();
    const auto slot = static_cast<double>(missingWidth());
    const auto pixelsPerSample = getZoom();

    std::vector<Span> spans;
    // Summed in double and narrowed per span, so rounding does not build up over many clips.
    auto x = static_cast<double>(margin) - scroll;
    size_t clip = 0, absent = 0;
    for (size_t place = 0; place < clips.size() + missing.size(); ++place)
    {
        Span span;
        span.left = static_cast<float>(x);
        // Merges the two lists by place, which counts clips and missing ones together; the missing
        // ones must be sorted by it. With two clips and one missing at place 1, the order is clip
        // 0, missing 0, clip 1. Once the clips run out, the remaining missing ones follow whatever
        // their place, so clips[clip++] stays in range.
        if (absent < missing.size() && (missing[absent].place <= place || clip == clips.size()))
        {
            span.missing = static_cast<int>(absent++);
            x += slot;
        }
        else
        {
            span.clip = static_cast<int>(clip);
            x += pixelsPerSample * static_cast<double>(clips[clip++].numSamples);
        }
        span.right = static_cast<float>(x);
        spans.push_back(span);
    }
    return spans;
}

float TrackTimeline::xOf(long long position) const
{
    const auto& clips = track.getClips();
    const auto clip = clipAt(position);
    // Goes through the clip's span instead of multiplying by the zoom, because every missing block
    // before the clip shifts it to the right.
    for (const auto& span : layout())
        if (span.clip == clip && clip >= 0)
        {
            const auto& c = clips[static_cast<size_t>(clip)];
            const auto fraction = static_cast<double>(position - c.start) /
                                  static_cast<double>(juce::jmax<long long>(1, c.numSamples));
            return span.left +
                   static_cast<float>(static_cast<double>(span.right - span.left) * fraction);
        }
    // No clip holds the position: the left edge of the track stands in.
    return margin - static_cast<float>(scroll);
}

long long TrackTimeline::positionAt(float x) const
{
    const auto& clips = track.getClips();
    long long position = 0;
    // Each clip that starts at or before x overwrites the result, and the fraction stops at 1. So
    // x over a missing block, or past the last clip, gives the end of the clip before it, and x
    // before the first clip gives 0. For a clip from sample 48000, 96000 long and drawn from 100
    // to 300, x 150 is a quarter in: 72000.
    for (const auto& span : layout())
    {
        if (span.clip < 0)
            continue;
        const auto& c = clips[static_cast<size_t>(span.clip)];
        if (x < span.left)
            break;
        const auto fraction = juce::jlimit(0.0, 1.0,
                                           static_cast<double>(x - span.left) /
                                               juce::jmax(1e-9, double(span.right - span.left)));
        position = c.start + static_cast<long long>(fraction * static_cast<double>(c.numSamples));
    }
    return juce::jlimit<long long>(0, track.getLength(), position);
}

int TrackTimeline::clipAt(long long position) const
{
    const auto& clips = track.getClips();
    // The ranges are half open: a position where two clips meet belongs to the later one.
    for (size_t i = 0; i < clips.size(); ++i)
        if (position >= clips[i].start && position < clips[i].start + clips[i].numSamples)
            return static_cast<int>(i);
    // The track's very end belongs to its last clip.
    return !clips.empty() && position == track.getLength() ? static_cast<int>(clips.size()) - 1
                                                           : -1;
}

void TrackTimeline::zoomBy(double factor, float aroundX)
{
    // Must be read before the zoom changes, as it depends on the current layout.
    const auto position = positionAt(aroundX);
    const auto before = getZoom();
    const auto wasFit = fit;
    // Switched on just long enough for getZoom() to give the fitting zoom.
    fit = true;
    const auto fitZoom = getZoom();
    fit = wasFit;
    // A short track may fit at a closer zoom than maximumZoom; then the fit itself is the limit.
    // At 48000 samples a second, maximumZoom makes a millisecond 4 pixels wide.
    const auto wanted = juce::jmin(juce::jmax(fitZoom, maximumZoom), before * factor);
    // Zooming out to the fit or beyond turns fit back on, so the view follows later changes of
    // size again. The small factor absorbs rounding.
    if (wanted <= fitZoom * 1.0001)
    {
        zoomToFit();
        return;
    }
    fit = false;
    zoom = wanted;
    // The sample under aroundX stays there.
    scroll = 0.0;
    // With the scroll at zero, xOf() gives the sample's unscrolled place, and its distance from
    // aroundX is the scroll needed: 1508 against 508 gives 1000. Near the track's ends the clamp
    // in scrollTo() wins and the sample shifts.
    scrollTo(static_cast<double>(xOf(position) - aroundX));
}

void TrackTimeline::zoomToFit()
{
    fit = true;
    scroll = 0.0;
    // Lets the view follow the playhead again once the user zooms in.
    userScrolled = false;
    updateScrollBar();
    repaint();
}

void TrackTimeline::scrollTo(double trackPixels)
{
    // Keeps the scroll between the track's start and the point where its end meets the right
    // margin; a track narrower than the view stays at 0.
    scroll = juce::jlimit(0.0, juce::jmax(0.0, totalWidth() - visibleWidth()), trackPixels);
    updateScrollBar();
    repaint();
}

void TrackTimeline::updateScrollBar()
{
    // The limits go first, because the bar constrains its current range to them. Neither call
    // notifies: scrollBarMoved() would otherwise take the view's own paging for the user's
    // scrolling and stop it following.
    scrollBar.setRangeLimits(0.0, juce::jmax(totalWidth(), visibleWidth()),
                             juce::dontSendNotification);
    scrollBar.setCurrentRange(scroll, visibleWidth(), juce::dontSendNotification);
}

void TrackTimeline::scrollBarMoved(juce::ScrollBar*, double newRangeStart)
{
    userScrolled = true;
    scrollTo(newRangeStart);
}

void TrackTimeline::resized()
{
    scrollBar.setBounds(getLocalBounds().removeFromBottom(scrollBarHeight));
    // The new width changes how far the view may scroll, so the old scroll is clamped again.
    scrollTo(scroll);
}

juce::Rectangle<float> TrackTimeline::clipArea() const
{
    return getLocalBounds()
        .toFloat()
        .withTrimmedTop(static_cast<float>(rulerHeight))
        .withTrimmedBottom(static_cast<float>(scrollBarHeight))
        .reduced(0.0f, 5.0f);
}

void TrackTimeline::paint(juce::Graphics& g)
{
    const auto& p = family::familyPalette(*this);
    g.fillAll(p.backgroundLow);
    if (track.getClips().empty() && track.getMissing().empty())
    {
        g.setColour(p.textDim);
        g.setFont(family::familyFont(15.0f, false));
        g.drawText("Add recordings with File > Add Files... or drop them here", getLocalBounds(),
                   juce::Justification::centred);
        return;
    }
    // The ruler and the clips change far less often than the playhead moves: they are drawn
    // once into a picture, at the display's scale, and the picture is drawn again until then.
    const auto spans = layout();
    // The picture is made in physical pixels to stay sharp: 1000 wide at a scale of 1.5 gives 1500
    // pixels. Its graphics are scaled up so the painting methods can keep using component
    // coordinates, and drawing it back at 1 / 1.5 maps pixel to pixel.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto key = pictureKey(spans, scale);
    if (key != drawnKey || !picture.isValid())
    {
        picture = juce::Image(
            juce::Image::ARGB,
            juce::jmax(1, juce::roundToInt(static_cast<float>(getWidth()) * scale)),
            juce::jmax(1, juce::roundToInt(static_cast<float>(getHeight()) * scale)), false);
        juce::Graphics pictureGraphics(picture);
        pictureGraphics.addTransform(juce::AffineTransform::scale(scale));
        pictureGraphics.fillAll(p.backgroundLow);
        paintRuler(pictureGraphics);
        for (const auto& span : spans)
        {
            if (span.right < 0.0f || span.left > static_cast<float>(getWidth()))
                continue;
            if (span.clip >= 0)
                paintClip(pictureGraphics, span);
            else
                paintMissing(pictureGraphics, span);
        }
        drawnKey = key;
    }
    g.drawImageTransformed(picture, juce::AffineTransform::scale(1.0f / scale));

    if (dragging && dragged >= 0)
    {
        // Where the dragged clip would go, or that it goes.
        const auto out = dragAt.y < -dragOutDistance ||
                         dragAt.y > static_cast<float>(getHeight()) + dragOutDistance;
        g.setColour(out ? p.alert : p.accent);
        if (out)
            g.drawText("Release to remove the clip", clipArea().toNearestInt(),
                       juce::Justification::centred);
        else
        {
            const auto to = dropIndex(dragAt.x);
            const auto& clips = track.getClips();
            const auto x = to < static_cast<int>(clips.size())
                               ? xOf(clips[static_cast<size_t>(to)].start)
                               : xOf(track.getLength());
            g.fillRect(
                juce::Rectangle<float>(x - 1.5f, clipArea().getY(), 3.0f, clipArea().getHeight()));
        }
    }

    const auto x = xOf(playhead);
    g.setColour(p.text);
    g.fillRect(
        juce::Rectangle<float>(x - 0.75f, static_cast<float>(rulerHeight) - 6.0f, 1.5f,
                               clipArea().getBottom() - static_cast<float>(rulerHeight) + 6.0f));
    juce::Path head;
    head.addTriangle(x - 5.0f, static_cast<float>(rulerHeight) - 8.0f, x + 5.0f,
                     static_cast<float>(rulerHeight) - 8.0f, x,
                     static_cast<float>(rulerHeight) - 1.0f);
    g.fillPath(head);
}

std::vector<double> TrackTimeline::pictureKey(const std::vector<Span>& spans, float scale) const
{
    const auto& p = family::familyPalette(*this);
    // What the painting methods newly depend on needs an entry here, or the old picture stays on
    // screen. The playhead and the drag's position are left out on purpose: paint() draws them
    // over the picture. A clip merely pressed counts as -1, as it looks different only once the
    // drag begins.
    std::vector<double> key{static_cast<double>(getWidth()),
                            static_cast<double>(getHeight()),
                            static_cast<double>(scale),
                            getZoom(),
                            scroll,
                            static_cast<double>(track.getSelected()),
                            static_cast<double>(dragging ? dragged : -1),
                            static_cast<double>(p.accent.getARGB()),
                            static_cast<double>(p.backgroundLow.getARGB())};
    for (const auto& span : spans)
    {
        key.push_back(span.left);
        key.push_back(span.clip);
        // Clips out of view are skipped as in paint(), so an analysis that finishes there does not
        // redraw the picture.
        if (span.clip < 0 || span.right < 0.0f || span.left > static_cast<float>(getWidth()))
            continue;
        // The recording and its envelope's version tell a new envelope; the segments come as
        // new objects, whose addresses tell a change.
        key.push_back(track.getClips()[static_cast<size_t>(span.clip)].source.id);
        key.push_back(track.getEnvelopeVersion(span.clip));
        key.push_back(static_cast<double>(
            reinterpret_cast<std::uintptr_t>(track.getSegments(span.clip).get())));
        key.push_back(track.isTrimmed(span.clip) ? 1.0 : 0.0);
    }
    return key;
}

void TrackTimeline::paintRuler(juce::Graphics& g)
{
    const auto& p = family::familyPalette(*this);
    auto ruler = getLocalBounds().removeFromTop(rulerHeight).toFloat();
    g.setColour(p.background);
    g.fillRect(ruler);
    g.setColour(p.line);
    g.fillRect(ruler.removeFromBottom(1.0f));
    const auto rate = track.getSampleRate();
    // The rate is a divisor below, and without one there are no times to show.
    if (rate <= 0.0)
        return;

    // Labels at least 80 pixels apart, at a step a reader counts in.
    const double steps[] = {0.001, 0.002, 0.005,  0.01,   0.02,   0.05,    0.1,    0.2,   0.5,
                            1.0,   2.0,   5.0,    10.0,   15.0,   30.0,    60.0,   120.0, 300.0,
                            600.0, 900.0, 1800.0, 3600.0, 7200.0, 18000.0, 36000.0};
    // Falls back to the longest step when even that one is narrower than 80 pixels. At 48000
    // samples a second and 0.0002 pixels per sample, 5 seconds take 48 pixels and 10 take 96, so
    // the step is 10.
    auto step = steps[std::size(steps) - 1];
    for (const auto candidate : steps)
        if (candidate * rate * getZoom() >= 80.0)
        {
            step = candidate;
            break;
        }
    const auto from = static_cast<double>(positionAt(0.0f)) / rate;
    const auto to = static_cast<double>(positionAt(static_cast<float>(getWidth()))) / rate;
    g.setFont(family::familyFont(11.0f, false));
    // Starts at the first multiple of the step in view: from 12.3 with a step of 5 that is 15. The
    // small allowance keeps a label at the very end despite the rounding of repeated addition.
    for (auto t = std::ceil(from / step) * step; t <= to + 1e-9; t += step)
    {
        // xOf() skips over the missing blocks, so no time passes on the ruler across them.
        const auto x = xOf(static_cast<long long>(std::llround(t * rate)));
        g.setColour(p.line);
        g.fillRect(juce::Rectangle<float>(x, static_cast<float>(rulerHeight) - 7.0f, 1.0f, 6.0f));
        g.setColour(p.textDim);
        g.drawText(
            family::formatTime(t, step),
            juce::Rectangle<float>(x + 3.0f, 2.0f, 80.0f, static_cast<float>(rulerHeight) - 8.0f),
            juce::Justification::centredLeft);
    }
}

void TrackTimeline::paintClip(juce::Graphics& g, const Span& span)
{
    const auto& p = family::familyPalette(*this);
    const auto index = span.clip;
    const auto& clip = track.getClips()[static_cast<size_t>(index)];
    const auto area = clipArea();
    // A pixel off each side leaves a gap of two between neighbours; a tiny clip still gets one
    // pixel.
    const juce::Rectangle<float> box(span.left + 1.0f, area.getY(),
                                     juce::jmax(1.0f, span.right - span.left - 2.0f),
                                     area.getHeight());
    g.setColour(p.surface);
    g.fillRoundedRectangle(box, 4.0f);
    g.setColour(p.line);
    g.drawRoundedRectangle(box, 4.0f, 1.0f);

    {
        // Confines the waveform and the name to the box. The block ends before the drag tint and
        // the selection outline, so these are drawn unconfined.
        juce::Graphics::ScopedSaveState state(g);
        g.reduceClipRegion(box.toNearestInt());
        paintWaveform(g, index, box.withTrimmedTop(16.0f).reduced(0.0f, 3.0f));
        // A clip that starts left of the view has its name at the view's edge instead, so it stays
        // readable while scrolling. A box from -300 to 200 puts the name at 6, with 188 pixels of
        // room.
        const auto left = juce::jmax(box.getX(), 0.0f);
        if (box.getRight() - left > 24.0f) // too narrow for a readable name
        {
            g.setColour(p.text);
            g.setFont(family::familyFont(13.0f, false));
            g.drawText(clip.name,
                       juce::Rectangle<float>(left + 6.0f, box.getY() + 1.0f,
                                              juce::jmax(0.0f, box.getRight() - left - 12.0f),
                                              16.0f),
                       juce::Justification::centredLeft, true);
        }
    }
    if (dragging && index == dragged)
    {
        g.setColour(p.text.withAlpha(0.08f));
        g.fillRoundedRectangle(box, 4.0f);
    }
    if (index == track.getSelected())
    {
        g.setColour(p.accent);
        g.drawRoundedRectangle(box.reduced(1.0f), 4.0f, 2.0f);
    }
}

const EnvelopePeaks* TrackTimeline::peaksOf(int index) const
{
    auto envelope = track.getEnvelope(index);
    // paintWaveform() divides by samplesPerStep, so an envelope without a positive one counts as
    // not yet read.
    if (envelope == nullptr || envelope->samplesPerStep <= 0 || envelope->levels.empty())
    {
        peaks.erase(index);
        return nullptr;
    }
    auto known = peaks.find(index);
    // The entries go by clip index, but count only while they hold the very envelope the track
    // gives now. After a move the indices name other clips, and the entries are rebuilt. The
    // returned pointer lasts until this entry is replaced or erased.
    if (known == peaks.end() || &known->second.getEnvelope() != envelope.get())
        known = peaks.insert_or_assign(index, EnvelopePeaks(std::move(envelope))).first;
    return &known->second;
}

void TrackTimeline::paintWaveform(juce::Graphics& g, int index, juce::Rectangle<float> band)
{
    const auto& p = family::familyPalette(*this);
    const auto* clipPeaks = peaksOf(index);
    if (clipPeaks == nullptr)
    {
        g.setColour(p.textDim);
        g.setFont(family::familyFont(12.0f, true));
        g.drawText("reading...", band, juce::Justification::centred);
        return;
    }
    const auto segments = track.getSegments(index);
    // Before the analysis is there, the whole clip is drawn as kept.
    const auto trimmed = segments != nullptr && track.isTrimmed(index);
    const auto middle = band.getCentreY();
    const auto half = band.getHeight() * 0.5f;
    const auto pixelsPerSample = getZoom();
    const auto step = static_cast<double>(clipPeaks->getEnvelope().samplesPerStep);
    const auto kept = p.accent;
    const auto cut = p.textDim.withAlpha(0.35f);

    // Only the columns in view are drawn, so a long clip zoomed in costs no more than the window's
    // width.
    const auto first = juce::jmax(static_cast<int>(std::floor(band.getX())), 0);
    const auto last = juce::jmin(static_cast<int>(std::ceil(band.getRight())), getWidth());
    for (int x = first; x < last; ++x)
    {
        const auto from =
            (static_cast<double>(x) - static_cast<double>(band.getX())) / pixelsPerSample;
        const auto to = from + 1.0 / pixelsPerSample;
        // The steps the column covers, with the second bound always above the first. At 48 samples
        // per step and 1/12 pixel per sample, column 10 spans samples 120 to 132 and asks for 2
        // and 3. At 4800 samples per pixel, column 2 asks for 200 and 301.
        const auto k0 = static_cast<long long>(from / step);
        const auto level =
            clipPeaks->peak(k0, juce::jmax(k0 + 1, static_cast<long long>(to / step) + 1));
        const auto centre = static_cast<long long>((from + to) * 0.5);
        auto isKept = !trimmed;
        if (trimmed)
        {
            // The first kept part that ends after the column's centre.
            const auto after =
                std::upper_bound(segments->begin(), segments->end(), centre,
                                 [](long long at, const vorn::Segment& s) { return at < s.end; });
            isKept = after != segments->end() && after->start <= centre;
        }
        // On a decibel scale, as the editor's waveform: speech fills the clip, room tone shows.
        const auto db = juce::Decibels::gainToDecibels(level, floorDb);
        // Full scale fills half the band each way, -35 dB fills half of that, and anything at or
        // below floorDb leaves a line one pixel high. Levels above full scale are clamped.
        const auto height = juce::jmax(0.5f, juce::jlimit(0.0f, 1.0f, 1.0f - db / floorDb) * half);
        g.setColour(isKept ? kept : cut);
        g.fillRect(
            juce::Rectangle<float>(static_cast<float>(x), middle - height, 1.0f, 2.0f * height));
    }
}

void TrackTimeline::paintMissing(juce::Graphics& g, const Span& span)
{
    const auto& p = family::familyPalette(*this);
    const auto& absent = track.getMissing()[static_cast<size_t>(span.missing)];
    const auto area = clipArea();
    const juce::Rectangle<float> box(span.left + 1.0f, area.getY(),
                                     juce::jmax(1.0f, span.right - span.left - 2.0f),
                                     area.getHeight());
    g.setColour(p.alert.withAlpha(0.12f));
    g.fillRoundedRectangle(box, 4.0f);
    g.setColour(p.alert);
    g.drawRoundedRectangle(box, 4.0f, 1.5f);
    g.setColour(p.text);
    g.setFont(family::familyFont(12.0f, false));
    g.drawFittedText(absent.name + "\nmissing\nclick to locate",
                     box.reduced(5.0f, 4.0f).toNearestInt(), juce::Justification::centredLeft, 3);
}

int TrackTimeline::dropIndex(float x) const
{
    int to = 0;
    // Counts the other clips whose middle lies left of x, which is the clip's index once it has
    // been taken out. Dragging clip 0 to x 400, with the middles of clips 1 and 2 at 300 and 500,
    // gives 1. Missing blocks do not count.
    for (const auto& span : layout())
        if (span.clip >= 0 && span.clip != dragged && (span.left + span.right) * 0.5f < x)
            ++to;
    return to;
}

void TrackTimeline::mouseDown(const juce::MouseEvent& event)
{
    dragging = false;
    dragged = -1;
    // Checked first, because positionAt() would give a missing block to the clip beside it.
    // Returning here also leaves dragged at -1, so such a block cannot be dragged.
    for (const auto& span : layout())
        if (span.missing >= 0 && event.position.x >= span.left && event.position.x < span.right)
        {
            if (onMissingClick)
                onMissingClick(static_cast<size_t>(span.missing));
            return;
        }
    const auto position = positionAt(event.position.x);
    // A press on the ruler reports the position with clip -1 and starts no drag. Below it, a press
    // past the last clip still counts as that clip, since positionAt() clamps to the track's end.
    const auto clip = event.position.y >= static_cast<float>(rulerHeight) ? clipAt(position) : -1;
    dragged = clip;
    if (onClick)
        onClick(clip, position);
}

void TrackTimeline::mouseDrag(const juce::MouseEvent& event)
{
    // Under 6 pixels of movement it is still a click. Once begun, the drag goes on even if the
    // mouse returns to where it started.
    if (dragged < 0 || (!dragging && event.getDistanceFromDragStart() < 6))
        return;
    dragging = true;
    dragAt = event.position;
    repaint();
}

void TrackTimeline::mouseUp(const juce::MouseEvent& event)
{
    // The drag is copied and cleared before any callback runs, so a callback that changes the
    // clips does not leave an old index in dragged.
    const auto from = dragged;
    const auto wasDragging = dragging;
    dragging = false;
    dragged = -1;
    repaint();
    if (!wasDragging || from < 0)
        return;
    if (event.position.y < -dragOutDistance ||
        event.position.y > static_cast<float>(getHeight()) + dragOutDistance)
    {
        if (onDragOut)
            onDragOut(from);
        return;
    }
    const auto to = [&]
    {
        // dropIndex() leaves out the clip named by dragged, which was cleared above, so it is set
        // again for this one call.
        dragged = from;
        const auto index = dropIndex(event.position.x);
        dragged = -1;
        return index;
    }();
    if (to != from && onMove)
        onMove(from, to);
}

void TrackTimeline::mouseWheelMove(const juce::MouseEvent& event,
                                   const juce::MouseWheelDetails& wheel)
{
    if (event.mods.isCommandDown())
    {
        // A power of two, so equal turns in and out cancel: a delta of 0.25 doubles the zoom and
        // -0.25 halves it.
        zoomBy(std::pow(2.0, static_cast<double>(wheel.deltaY) * 4.0), event.position.x);
        return;
    }
    // The stronger axis wins, so a sideways wheel or a trackpad swipe scrolls as well.
    const auto delta =
        std::abs(wheel.deltaX) > std::abs(wheel.deltaY) ? wheel.deltaX : wheel.deltaY;
    userScrolled = true;
    // A delta of 1 moves half a view, and a positive one moves towards the track's start.
    scrollTo(scroll - static_cast<double>(delta) * 0.5 * visibleWidth());
}

} // namespace zrtarrow
