// Everything VornWaveView draws.
#include "waveview/VornWaveView.h"

#include "engine/ControlRanges.h"
#include "family/Drawing.h"
#include "family/FamilyFont.h"
#include "family/FamilyLookAndFeel.h"
#include "family/FormatTime.h"
#include "platform/UserFolders.h"
#include "waveview/RulerLabels.h"
#include "waveview/WaveGeometry.h"
#include "waveview/WaveTexts.h"

#include <cmath>

namespace
{

// Paints the clip in two parts. drawStillLayer draws what stays the same while the clip plays, and
// paintClip keeps that as an image; the playheads, the pills, the hover text and the ruler labels
// go over it at each paint. LayerKey tells whether the image still fits, so whatever
// drawStillLayer comes to depend on must be added to the key, to layerKeyNow and to the
// comparison, or an outdated picture stays on screen. Without a drawable clip, paint shows a
// message instead.
constexpr float cornerRadius = 10.0f;
constexpr float overviewRadius = 8.0f;
constexpr int dashPitch = 7;

// The whole pixels inside a rounded rectangle. Clipping to these instead of the rounded path
// keeps every later fill on the renderer's fast rectangle path; the anti-aliased edge of the
// ground drawn beneath still gives the corners their smooth outline.
juce::RectangleList<int> insideRounded(juce::Rectangle<int> area, float radius)
{
    juce::RectangleList<int> inside;
    // The radius is held to half the shorter side, so the corner rows fit a small area. An empty
    // area gives an empty list, which clips everything away.
    const auto r = std::min({radius, static_cast<float>(area.getWidth()) / 2.0f,
                             static_cast<float>(area.getHeight()) / 2.0f});
    const auto rows = static_cast<int>(std::ceil(r));
    for (int row = 0; row < rows; ++row)
    {
        // The row's edge farther from the centre decides which of its pixels are inside.
        const auto dy = r - static_cast<float>(row);
        // Rounded up so that no partly covered pixel gets in. With radius 10, row 0 has dy = 10
        // and an inset of 10; row 4 has dy = 6, a half chord of 8 and an inset of 2.
        const auto inset =
            static_cast<int>(std::ceil(r - std::sqrt(std::max(0.0f, r * r - dy * dy))));
        const auto width = area.getWidth() - 2 * inset;
        if (width <= 0)
            continue;
        // The corners are symmetrical, so one inset serves a row at the top and its mirror row at
        // the bottom.
        inside.addWithoutMerging({area.getX() + inset, area.getY() + row, width, 1});
        inside.addWithoutMerging({area.getX() + inset, area.getBottom() - 1 - row, width, 1});
    }
    // What lies between the corner rows has the full width and needs just one rectangle.
    if (area.getHeight() > 2 * rows)
        inside.addWithoutMerging(area.reduced(0, rows));
    return inside;
}

juce::Colour scaledAlpha(juce::Colour colour, float alphaScale)
{
    // Limited to 255 because the cast to eight bits would wrap a larger value round to a faint
    // one. An alpha of 200 scaled by 0.9 becomes 180.
    const auto alpha = std::min(255, juce::roundToInt(colour.getAlpha() * alphaScale));
    return colour.withAlpha(static_cast<juce::uint8>(alpha));
}

// The peak level room tone plays at in the cut parts, that of the floor it is taken from; 0
// when the cut parts get none.
float roomToneLevel(const VornDisplay& display)
{
    // The optional is tested before it is read. Of the reasons a suggestion can be missing, only
    // these two give no level here; with another one the noise floor is still used.
    const auto& suggestion = display.suggestion;
    if (!display.controls.roomTone || display.envelope == nullptr ||
        display.roomToneMissing.isNotEmpty() || !suggestion ||
        suggestion->missing == vorn::NoSuggestion::empty ||
        suggestion->missing == vorn::NoSuggestion::digitalSilence)
        return 0.0f;
    // Decibels to linear amplitude, the unit of the column levels: -60 dB becomes 0.001.
    return std::pow(10.0f, suggestion->noiseFloorDb / 20.0f);
}

} // namespace

// Not limited to the component: times before the view give a negative x and later ones an x beyond
// the width, which callers use to tell what is off screen. With start 20, span 10 and width 800,
// 25 s lies at 400.
double VornWaveView::xOfTime(double seconds) const
{
    return (seconds - view.start) / view.span * getWidth();
}

// Samples count from the start of the source and times from the start of the clip, hence the
// subtraction: with regionStart 48000 at 48 kHz, sample 96000 is at 1 s. The sample rate must not
// be zero.
double VornWaveView::xOfSample(long long sample) const
{
    return xOfTime(static_cast<double>(sample - display.regionStart) / display.sampleRate);
}

// Serves the waveform and the overview alike. Column i is drawn one pixel wide at the area's left
// edge plus i, so the columns must have been computed for as many pixels as the area is wide.
void VornWaveView::drawColumns(juce::Graphics& g, juce::Rectangle<float> area,
                               const std::vector<vorn::Column>& columns, float alphaScale) const
{
    const auto& palette = family::familyPalette(*this);
    const auto kept = scaledAlpha(palette.accent, alphaScale);
    const auto cut = scaledAlpha(palette.textDim.withAlpha(0.45f), alphaScale);
    // Cut parts that keep some sound are tinted, however quiet, and show it at the level they
    // play over what was there.
    const auto fillLevel = roomToneLevel(display);
    const auto cutGain = vorn::cutGain(display.controls.depthDb, display.controls.roomTone);
    // Either source of sound is enough: the turned down original or the room tone.
    const auto keepsSound = cutGain > 0.0f || fillLevel > 0.0f;
    const auto cutSound = kept.withMultipliedAlpha(0.5f);
    const auto cutKeeping = cut.interpolatedWith(kept, 0.3f);
    const auto centre = area.getY() + area.getHeight() / 2.0f;
    const auto amplitude = area.getHeight() / 2.0f - 2.0f;
    const auto column = [&](size_t i, float level)
    {
        // Zero has no logarithm, so silence goes straight to height 0. A level of 0.1 is -20 dB,
        // which is 52/72 or 0.72 of the amplitude; in an area 152 high that is about 53 pixels
        // each way.
        const auto norm = level > 0.0f ? vornwave::normFromDb(20.0 * std::log10(level)) : 0.0;
        const auto hh = static_cast<float>(norm) * amplitude;
        // At least one pixel high, so that silence shows as a thin centre line rather than a hole.
        g.fillRect(juce::Rectangle<float>(area.getX() + static_cast<float>(i),
                                          centre - std::max(hh, 0.5f), 1.0f,
                                          std::max(2.0f * hh, 1.0f)));
    };

    for (size_t i = 0; i < columns.size(); ++i)
    {
        // A cut column is first drawn at its source level, and the level it plays at then goes
        // over it in a stronger colour.
        g.setColour(columns[i].kept ? kept : keepsSound ? cutKeeping : cut);
        column(i, columns[i].level);
        if (columns[i].kept)
            continue;
        g.setColour(cutSound);
        // Room tone takes precedence and has the same height in each cut column, whereas the
        // turned down sound follows the column's own level.
        if (fillLevel > 0.0f)
            column(i, fillLevel);
        else if (cutGain > 0.0f && columns[i].level > 0.0f)
            column(i, columns[i].level * cutGain);
    }
}

bool VornWaveView::LayerKey::operator==(const LayerKey& o) const
{
    // Compares ownership instead of addresses, since a new object may get the address of a freed
    // one. An empty or expired pointer matches nothing, not even itself, so while there are no
    // segments no picture is kept and each paint draws directly.
    const auto sameOwner = [](const auto& a, const auto& b)
    { return !a.owner_before(b) && !b.owner_before(a) && !a.expired(); };
    return bounds == o.bounds && parentSize == o.parentSize && opaque == o.opaque &&
           scale == o.scale && start == o.start && span == o.span && total == o.total &&
           sameOwner(envelope, o.envelope) && sameOwner(segments, o.segments) &&
           regionStart == o.regionStart && regionEnd == o.regionEnd && sampleRate == o.sampleRate &&
           thresholdDb == o.thresholdDb && depthDb == o.depthDb &&
           roomToneLevel == o.roomToneLevel && hoveredControl == o.hoveredControl &&
           line == o.line && accent == o.accent && text == o.text && textDim == o.textDim &&
           knob == o.knob && surface == o.surface;
}

void VornWaveView::drawGround(juce::Graphics& g, int waveH) const
{
    juce::Path rounded;
    rounded.addRoundedRectangle(0.0f, 0.0f, static_cast<float>(getWidth()),
                                static_cast<float>(waveH), cornerRadius);
    g.setColour(family::familyPalette(*this).line.withAlpha(0.4f));
    g.fillPath(rounded);
}

void VornWaveView::paint(juce::Graphics& g)
{
    // With a bound clip that has a region, what remains is that it cannot be drawn yet, which the
    // last message below covers.
    if (bound && display.hasRegion && isDrawable())
        return paintClip(g);

    // Without a clip there is no ruler or overview: the message has the whole view.
    paintBeneath(g);
    drawGround(g, getHeight());
    if (!bound)
        paintMessage(g, vornwave::notConnectedMessage(vornplatform::logFile().getFullPathName()));
    else if (!display.hasRegion)
        paintMessage(g, vornwave::noClipMessage());
    else
        paintMessage(g, vornwave::readingMessage(display.name));
}

void VornWaveView::parentHierarchyChanged()
{
    // Over an opaque parent the view paints the parent's look beneath itself into its kept
    // picture, so it can be opaque: a repaint then neither blends the picture nor repaints the
    // parent beneath it.
    const auto* parent = getParentComponent();
    setOpaque(parent != nullptr && parent->isOpaque());
}

void VornWaveView::paintBeneath(juce::Graphics& g)
{
    if (!isOpaque())
        return;
    // The pointer is used without a test because parentHierarchyChanged makes the view opaque only
    // when it has a parent.
    auto* parent = getParentComponent();
    juce::Graphics::ScopedSaveState state(g);
    // Moves the origin to the parent's own corner, so that its painting lines up with what
    // surrounds the view. The saved state puts the origin back for the drawing that follows.
    g.setOrigin(-getPosition());
    parent->paint(g);
}

void VornWaveView::paintMessage(juce::Graphics& g, const juce::String& text) const
{
    const auto font = family::familyFont(12.5f, true);
    const auto area = vornwave::messageArea(getWidth(), getHeight());
    g.setColour(family::familyPalette(*this).textDim);
    g.setFont(font);
    // As many lines as the area holds, and never narrowed.
    g.drawFittedText(
        text, area, juce::Justification::centred,
        std::max(1, static_cast<int>(static_cast<float>(area.getHeight()) / font.getHeight())),
        1.0f);
}

VornWaveView::LayerKey VornWaveView::layerKeyNow(float scale) const
{
    const auto& palette = family::familyPalette(*this);
    LayerKey key;
    key.bounds = getBounds();
    // An opaque view has the parent's look in its picture, and that can change with the parent's
    // size even when this view's bounds do not.
    key.parentSize = getParentComponent() != nullptr
                         ? getParentComponent()->getLocalBounds().getBottomRight()
                         : juce::Point<int>();
    key.opaque = isOpaque();
    key.scale = scale;
    key.start = view.start;
    key.span = view.span;
    key.total = view.total;
    key.envelope = display.envelope;
    key.segments = display.segments;
    key.regionStart = display.regionStart;
    key.regionEnd = display.regionEnd;
    key.sampleRate = display.sampleRate;
    key.thresholdDb = display.controls.thresholdDb;
    key.depthDb = display.controls.depthDb;
    // The resulting level is stored rather than the settings behind it, so a change that leaves
    // the level alone does not cost a new picture.
    key.roomToneLevel = roomToneLevel(display);
    key.hoveredControl = hoveredControl;
    // Colours are stored as values, so that switching the palette makes the picture outdated.
    key.line = palette.line.getARGB();
    key.accent = palette.accent.getARGB();
    key.text = palette.text.getARGB();
    key.textDim = palette.textDim.getARGB();
    key.knob = palette.knob.getARGB();
    key.surface = palette.surface.getARGB();
    return key;
}

void VornWaveView::drawStillLayer(juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto waveH = vornwave::waveHeight(h);
    // The order is from back to front: the parent's look, the ground, the columns, and then the
    // threshold lines and marks that must stay visible over them.
    paintBeneath(g);
    drawGround(g, waveH);
    {
        juce::Graphics::ScopedSaveState state(g);
        // The clip ends with this block. The ruler and the overview lie below the waveform and
        // would be cut away by it.
        g.reduceClipRegion(insideRounded({0, 0, w, waveH}, cornerRadius));
        drawColumns(g, juce::Rectangle<int>(0, 0, w, waveH).toFloat(),
                    columnsFor(waveCache, view.start, view.start + view.span, std::max(1, w)),
                    1.0f);
        drawThreshold(g, waveH);
        drawControlMarks(g, waveH);
    }
    drawRulerTicks(g, vornwave::rulerArea(w, h).toFloat());
    drawOverview(g, vornwave::overviewArea(w, h).toFloat());
}

void VornWaveView::paintClip(juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto waveH = vornwave::waveHeight(h);

    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto wholeScale = juce::roundToInt(scale);
    // A picture is kept only at whole scales, where its pixels fall exactly on those of the
    // screen. A scale of 1.5 rounds to 2, misses by 0.5 and is drawn directly.
    const auto keepable = w > 0 && h > 0 && wholeScale >= 1 &&
                          std::abs(scale - static_cast<float>(wholeScale)) < 1e-4f;
    const auto key = layerKeyNow(scale);
    const auto layerIsCurrent = stillLayer.isValid() && key == stillLayerKey;
    // The picture is made only when the same key comes twice in a row. The first paint after a
    // change draws directly, the second fills the image and later ones reuse it, so zooming or
    // panning, where the key changes each time, does not pay for images that are used once.
    if (!layerIsCurrent && keepable && key == lastPaintedKey)
    {
        const auto format = isOpaque() ? juce::Image::RGB : juce::Image::ARGB;
        const auto lw = w * wholeScale, lh = h * wholeScale;
        // The memory is used again while size and format fit: a view of 800 by 200 at scale 2
        // needs 1600 by 400.
        if (stillLayer.getWidth() != lw || stillLayer.getHeight() != lh ||
            stillLayer.getFormat() != format)
            stillLayer = juce::Image(format, lw, lh, true, juce::SoftwareImageType());
        else
            stillLayer.clear(stillLayer.getBounds());
        juce::Graphics layer(stillLayer);
        // Lets drawStillLayer work in the component's own units while it fills the larger image.
        layer.addTransform(juce::AffineTransform::scale(static_cast<float>(wholeScale)));
        drawStillLayer(layer);
        stillLayerKey = key;
    }
    // Must come after the test above, which would otherwise compare the key with itself and build
    // a picture at each change.
    lastPaintedKey = key;

    // Compared again because the picture may just have been made. A match also means the scale is
    // the whole one it was made for, so the division below is not by zero.
    if (stillLayer.isValid() && key == stillLayerKey)
    {
        // An image is drawn at the colour's opacity, which a parent's painting may have left low.
        g.setOpacity(1.0f);
        g.drawImageTransformed(stillLayer,
                               juce::AffineTransform::scale(1.0f / static_cast<float>(wholeScale)));
    }
    else
        drawStillLayer(g);

    {
        juce::Graphics::ScopedSaveState state(g);
        // drawPlayhead relies on this clip, as it draws its head and its edge marker partly
        // outside the waveform.
        g.reduceClipRegion(insideRounded({0, 0, w, waveH}, cornerRadius));
        if (hoverText.isNotEmpty())
        {
            const auto& palette = family::familyPalette(*this);
            family::drawChip(g, palette, hoverText, 10.0f, 8.5f, false, palette.accent, false);
        }
        drawThresholdPill(g, waveH);
        drawPlayhead(g, waveH);
    }
    // Drawn over the kept picture, so that the one the pill would half cover can be left out.
    drawRulerLabels(g, vornwave::rulerArea(w, h).toFloat());
    drawRulerPill(g, vornwave::rulerArea(w, h).toFloat());
    drawOverviewPlayhead(g, vornwave::overviewArea(w, h).toFloat());
}

void VornWaveView::drawThreshold(juce::Graphics& g, int waveH) const
{
    const auto& palette = family::familyPalette(*this);
    const auto centre = static_cast<float>(waveH) / 2.0f;
    // The waveform is mirrored about its centre, so one offset places both lines. The same
    // function serves the mouse code, which keeps the lines where they can be grabbed.
    const auto offset =
        static_cast<float>(vornwave::thresholdOffset(display.controls.thresholdDb, waveH));
    const auto hovered = hoveredControl == thresholdControl;
    const auto t = hovered ? 2.5f : 1.0f;
    g.setColour(hovered ? palette.accent : palette.text.withAlpha(0.55f));
    // Dashes of 3 pixels with gaps of 4. Taking half the thickness off below keeps a line centred
    // on its level when hovering makes it thicker.
    for (int x = 0; x < getWidth(); x += dashPitch)
    {
        g.fillRect(juce::Rectangle<float>(static_cast<float>(x), centre - offset - t / 2, 3.0f, t));
        g.fillRect(juce::Rectangle<float>(static_cast<float>(x), centre + offset - t / 2, 3.0f, t));
    }
}

void VornWaveView::drawControlMarks(juce::Graphics& g, int waveH) const
{
    // The range test depends on the order of the control enumerators: those for tail and minimum
    // silence must lie between preRollControl and fadeControl, or their marks are not drawn.
    if (hoveredControl < preRollControl || hoveredControl > fadeControl ||
        display.segments == nullptr || display.sampleRate <= 0.0)
        return;

    const auto& accent = family::familyPalette(*this).accent;
    const auto& segments = *display.segments;
    const auto w = static_cast<double>(getWidth());
    const auto height = static_cast<float>(waveH);
    const auto bar = [&](double x)
    { g.fillRect(juce::Rectangle<float>(static_cast<float>(x) - 1.25f, 0.0f, 2.5f, height)); };

    for (size_t k = 0; k < segments.size(); ++k)
    {
        const auto xs = xOfSample(segments[k].start);
        const auto xe = xOfSample(segments[k].end);
        if (xe < 0.0 || xs > w)
            continue;

        g.setColour(accent);
        if (hoveredControl == preRollControl || hoveredControl == fadeControl)
            bar(xs);
        if (hoveredControl == tailControl || hoveredControl == fadeControl)
            bar(xe);
        // The last segment has no gap after it, and the test keeps the next line from reading past
        // the end. The gap's width assumes that segments are in order of time.
        if (hoveredControl == minSilenceControl && k + 1 < segments.size())
        {
            const auto xn = xOfSample(segments[k + 1].start);
            const juce::Rectangle<float> gap(static_cast<float>(xe), 0.0f,
                                             static_cast<float>(xn - xe), height);
            g.setColour(accent.withAlpha(0.2f));
            g.fillRect(gap);
            g.setColour(accent);
            g.drawRect(gap, 2.0f);
        }
    }
}

void VornWaveView::drawThresholdPill(juce::Graphics& g, int waveH) const
{
    const auto& palette = family::familyPalette(*this);
    const auto threshold = display.controls.thresholdDb;
    const auto centre = static_cast<float>(waveH) / 2.0f;
    const auto offset = static_cast<float>(vornwave::thresholdOffset(threshold, waveH));
    // Leaves 10 pixels free at the right and centres the pill on the upper line, but no higher
    // than 4 pixels from the top. With waveH 152 and -10 dB the line is 63.7 above the centre,
    // which would put the pill at 2.3, so it goes to 4.
    const juce::Rectangle<float> pill(static_cast<float>(getWidth() - 62),
                                      std::max(centre - offset - 10.0f, 4.0f), 52.0f, 20.0f);

    juce::Path path;
    path.addRoundedRectangle(pill, 10.0f);
    // Drawn before the pill so that only its rim shows; the cap keeps a palette with strong
    // shadows from going beyond half black.
    juce::DropShadow(juce::Colours::black.withAlpha(std::min(0.15f * palette.shadow, 0.5f)), 5,
                     {0, 1})
        .drawForPath(g, path);
    g.setColour(palette.knob);
    g.fillPath(path);
    g.setColour(palette.accent);
    g.setFont(family::familyFont(11.0f, false));
    g.drawText(juce::String(static_cast<double>(threshold)) + " dB", pill,
               juce::Justification::centred, true);
}

void VornWaveView::drawPlayhead(juce::Graphics& g, int waveH) const
{
    const auto& p = display.playhead;
    if (!p.known)
        return;

    const auto& palette = family::familyPalette(*this);
    // A position that is not recent is still shown, but dimmed, so that it can be told from a
    // current one.
    const auto fade = p.recent ? 1.0f : 0.4f;
    const auto w = static_cast<float>(getWidth());
    const auto x = static_cast<float>(xOfTime(p.seconds));
    if (x >= 0.0f && x <= w)
    {
        g.setColour(palette.text.withAlpha(0.9f * fade));
        g.fillRect(juce::Rectangle<float>(x - 0.75f, 0.0f, 1.5f, static_cast<float>(waveH)));
        juce::Path head;
        head.addTriangle(x - 5.0f, 0.0f, x + 5.0f, 0.0f, x, 7.0f);
        g.fillPath(head);
    }
    else if (p.seconds >= 0.0 && p.seconds <= view.total)
    {
        // Off screen but inside the clip: a marker at the nearer edge, cut to 2 pixels by the clip.
        const auto centre = static_cast<float>(waveH) / 2.0f;
        const auto left = x < 0.0f;
        const auto base = left ? 2.0f : w - 2.0f;
        const auto apex = left ? -5.0f : w + 5.0f;
        juce::Path marker;
        marker.addTriangle(base, centre - 7.0f, base, centre + 7.0f, apex, centre);
        g.setColour(palette.text.withAlpha(0.8f * fade));
        g.fillPath(marker);
    }
}

void VornWaveView::drawRulerTicks(juce::Graphics& g, juce::Rectangle<float> area) const
{
    g.setColour(family::familyPalette(*this).textDim.withAlpha(0.6f));
    // All ticks belong to the kept picture, even one whose label gives way to the pill.
    // drawRulerLabels asks for its labels with the same arguments, which keeps text and ticks
    // together.
    for (const auto& label : vornwave::rulerLabels(view.start, view.span, getWidth(), area))
        g.fillRect(juce::Rectangle<float>(label.tickX, area.getY(), 1.0f, 4.0f));
}

void VornWaveView::drawRulerLabels(juce::Graphics& g, juce::Rectangle<float> area) const
{
    g.setColour(family::familyPalette(*this).textDim);
    g.setFont(vornwave::rulerFont());
    // The pill's box is passed in because labels depend on where the playhead is, which is also
    // why they cannot be in the kept picture.
    for (const auto& label :
         vornwave::labelsBeside(vornwave::rulerLabels(view.start, view.span, getWidth(), area),
                                rulerPill(display.playhead, area)))
        g.drawText(label.text, label.box, juce::Justification::centred, false);
}

std::optional<juce::Rectangle<float>> VornWaveView::rulerPill(const VornPlayhead& p,
                                                              juce::Rectangle<float> area) const
{
    // Gives no box when the playhead is unknown or outside the visible range; both ends of the
    // range count as visible. Labels and pill both use this answer, so the room left free is the
    // room the pill takes.
    if (!p.known || p.seconds < view.start || p.seconds > view.start + view.span)
        return std::nullopt;
    return vornwave::rulerPillBox(static_cast<float>(xOfTime(p.seconds)), getWidth(), area);
}

void VornWaveView::drawRulerPill(juce::Graphics& g, juce::Rectangle<float> area) const
{
    const auto& palette = family::familyPalette(*this);
    const auto step = vornwave::rulerStep(view.span, getWidth());
    const auto& p = display.playhead;
    const auto box = rulerPill(p, area);
    if (!box)
        return;

    // The step handed on is 0.1 or finer: 60 s over 800 pixels has a ruler step of 10 and passes
    // 0.1, while 0.15 s has a step of 0.02 and passes that.
    const auto text = family::formatTime(std::max(p.seconds, 0.0), std::min(0.1, step));
    const auto pill = box->withTrimmedLeft(1.0f).withTrimmedRight(1.0f);
    g.setColour(palette.surface);
    // The full box is wiped first to hide what the kept picture has there; the pill is a pixel
    // narrower on each side, which leaves a small gap around it.
    g.fillRect(*box);
    g.setColour(p.recent ? palette.text : palette.text.interpolatedWith(palette.surface, 0.55f));
    g.fillRoundedRectangle(pill, pill.getHeight() / 2.0f);
    g.setColour(palette.surface);
    g.setFont(family::familyFont(9.5f, false));
    g.drawText(text, pill, juce::Justification::centred, true);
}

void VornWaveView::drawOverview(juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto& palette = family::familyPalette(*this);
    juce::Path rounded;
    rounded.addRoundedRectangle(area, overviewRadius);
    g.setColour(palette.line.withAlpha(0.4f));
    g.fillPath(rounded);

    juce::Graphics::ScopedSaveState state(g);
    g.reduceClipRegion(insideRounded(area.toNearestInt(), overviewRadius));
    // Covers the whole clip whatever the view shows, and has its own cache, so that zooming the
    // waveform does not displace these columns.
    drawColumns(
        g, area,
        columnsFor(overviewCache, 0.0, view.total, std::max(1, juce::roundToInt(area.getWidth()))),
        0.9f);

    const auto w = static_cast<float>(getWidth());
    const auto x0 = static_cast<float>(view.start / view.total) * w;
    const auto x1 = static_cast<float>((view.start + view.span) / view.total) * w;
    // Keeps the window visible when zoomed far in: 5 s of an hour over 800 pixels would be 1.1
    // wide and is drawn 4 wide. The mouse code still measures from the true edges, not from the
    // widened one.
    const auto bw = std::max(x1 - x0, 4.0f);
    g.setColour(palette.knob.withAlpha(palette.shadow > 1.5f ? 0.1f : 0.35f));
    g.fillRect(juce::Rectangle<float>(x0, area.getY(), bw, area.getHeight()));
    g.setColour(palette.text.withAlpha(0.55f));
    g.drawRect(juce::Rectangle<float>(x0 + 0.5f, area.getY() + 0.5f, std::max(bw - 1.0f, 0.0f),
                                      std::max(area.getHeight() - 1.0f, 0.0f)),
               1.5f);
    g.setColour(palette.text.withAlpha(0.8f));
    g.fillRect(juce::Rectangle<float>(x0, area.getY(), 2.0f, area.getHeight()));
    // At the smallest width of 4 the two grips lie side by side without overlapping.
    g.fillRect(juce::Rectangle<float>(x0 + bw - 2.0f, area.getY(), 2.0f, area.getHeight()));
}

void VornWaveView::drawOverviewPlayhead(juce::Graphics& g, juce::Rectangle<float> area) const
{
    const auto& palette = family::familyPalette(*this);
    juce::Graphics::ScopedSaveState state(g);
    // Set again here because the clip made in drawOverview ended with that method, and the line
    // must not show in the rounded corners.
    g.reduceClipRegion(insideRounded(area.toNearestInt(), overviewRadius));
    const auto& p = display.playhead;
    if (p.known && p.seconds >= 0.0 && p.seconds <= view.total)
    {
        g.setColour(palette.accent.withAlpha(p.recent ? 1.0f : 0.45f));
        // Placed by its share of the whole clip, not of the view, and moved 1 pixel left so that
        // the 2 pixel line is centred on the position.
        g.fillRect(juce::Rectangle<float>(
            area.getX() + static_cast<float>(p.seconds / view.total) * area.getWidth() - 1.0f,
            area.getY(), 2.0f, area.getHeight()));
    }
}
