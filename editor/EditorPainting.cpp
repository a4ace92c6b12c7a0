/*
 * Paints the editor's background layer from a finished layout and a display snapshot, and keeps no
 * state between calls. paintEditor works from back to front: the gradient, the mark and titles,
 * then the card with its header texts and the controls panel with its captions. The summary text
 * comes from keptSummary, which cardHeader uses too, so the string the editor compares to decide
 * on a repaint follows what is drawn.
 */
#include "editor/EditorPainting.h"

#include "editor/TrimKnobs.h"
#include "family/Drawing.h"
#include "family/FamilyFont.h"

namespace
{

// The maker's mark: a berry with a leaf on its stem. The stem and leaf keep the maker's own
// colours in both themes.
void paintMark(juce::Graphics& g, const family::FamilyLookAndFeel& lookAndFeel)
{
    const auto dark = lookAndFeel.isDark();
    g.setColour(lookAndFeel.palette.accent);
    g.fillEllipse(30.0f, 23.927f, 15.709f, 20.073f);

    juce::Path stem;
    stem.startNewSubPath(37.9f, 24.5f);
    stem.quadraticTo(38.2f, 22.0f, 39.8f, 20.5f);
    g.setColour(juce::Colour(dark ? 0xffc9b79cu : 0xff5b4a38u));
    g.strokePath(stem, juce::PathStrokeType(1.4f, juce::PathStrokeType::curved,
                                            juce::PathStrokeType::rounded));

    juce::Path leaf;
    leaf.startNewSubPath(39.4f, 21.6f);
    leaf.quadraticTo(42.0f, 19.6f, 45.6f, 20.4f);
    leaf.quadraticTo(43.2f, 23.4f, 39.4f, 21.6f);
    leaf.closeSubPath();
    g.setColour(juce::Colour(dark ? 0xff8cc26au : 0xff5f9a48u));
    g.fillPath(leaf);
}

void paintPanel(juce::Graphics& g, const family::FamilyLookAndFeel& lookAndFeel,
                juce::Rectangle<int> area)
{
    const auto& palette = lookAndFeel.palette;
    g.setColour(palette.surface.withAlpha(static_cast<juce::uint8>(0x8c)));
    // 0x8c of 255 is about 55 % opacity, so the window's gradient shows through the panel.
    g.fillRoundedRectangle(area.toFloat(), 10.0f);
    g.setColour(
        palette.textDim.withAlpha(static_cast<juce::uint8>(lookAndFeel.isDark() ? 0x38 : 0x33)));
    // The one-pixel outline is centred on its path, so the path is inset by half a pixel to fill
    // whole pixels: an area 100 wide at x 24 gets a path from 24.5 to 123.5, which covers 24 to
    // 124. jmax keeps an empty area from giving a negative size.
    g.drawRoundedRectangle(static_cast<float>(area.getX()) + 0.5f,
                           static_cast<float>(area.getY()) + 0.5f,
                           static_cast<float>(juce::jmax(area.getWidth() - 1, 0)),
                           static_cast<float>(juce::jmax(area.getHeight() - 1, 0)), 10.0f, 1.0f);
}

juce::Rectangle<float> box(int x, int y, int w, int h)
{
    return juce::Rectangle<int>(x, y, w, h).toFloat();
}

} // namespace

juce::String keptSummary(const VornDisplay& display)
{
    // Written as a negated comparison so that a NaN rate is turned away as well as zero, by which
    // the lengths below would be divided.
    if (!display.hasRegion || display.envelope == nullptr || display.segments == nullptr ||
        !(display.sampleRate > 0.0))
        return {};
    // The list covers the whole recording; only the part inside the clip counts.
    long long kept = 0;
    // The overlap is the smaller end less the larger start, or zero for a segment outside the
    // clip. In a clip from 100 to 1000, segments 0 to 500 and 900 to 1500 add 400 and 100.
    // Segments that overlapped each other would count twice.
    for (const auto& s : *display.segments)
        kept +=
            juce::jmax(0LL, juce::jmin(static_cast<long long>(s.end), display.regionEnd) -
                                juce::jmax(static_cast<long long>(s.start), display.regionStart));
    const auto length = static_cast<double>(display.regionEnd - display.regionStart);
    // At 48000 Hz, 590400 kept samples of 2160000 read "keeps 12.3 s of 45.0 s".
    return "keeps " + juce::String(static_cast<double>(kept) / display.sampleRate, 1) + " s of " +
           juce::String(length / display.sampleRate, 1) + " s";
}

juce::String cardHeader(const VornDisplay& display)
{
    // Without a clip the name is left out, because paintEditor then draws NO CLIP whatever the
    // name is.
    return (display.hasRegion ? display.name : juce::String()) + "\n" + keptSummary(display);
}

void paintEditor(juce::Graphics& g, const family::FamilyLookAndFeel& lookAndFeel, int width,
                 int height, const EditorLayout& layout, const VornDisplay& display)
{
    const auto& palette = lookAndFeel.palette;
    g.setGradientFill(juce::ColourGradient(palette.background, 0.0f, 0.0f, palette.backgroundLow,
                                           0.0f, static_cast<float>(height), false));
    g.fillAll();

    paintMark(g, lookAndFeel);
    g.setColour(palette.text);
    g.setFont(family::familyFont(21.0f, true).withExtraKerningFactor(0.1f));
    g.drawText("zr tarrow", box(58, 18, 200, 28), juce::Justification::centredLeft, true);
    g.setColour(palette.textDim);
    g.setFont(family::familyFont(11.0f, true));
    // The right edge, at width - 98, stays 12 pixels clear of the help button.
    g.drawText("orrel audio", box(width - 298, 22, 200, 20), juce::Justification::centredRight,
               true);

    const auto& card = layout.waveCard;
    paintPanel(g, lookAndFeel, card);
    g.setColour(palette.textDim);
    g.setFont(family::familyFont(11.0f, false).withExtraKerningFactor(0.1f));
    g.drawText(display.hasRegion ? display.name.toUpperCase() : juce::String("NO CLIP"),
               layout.clipName.toFloat(), juce::Justification::centredLeft, true);

    auto summary = keptSummary(display);
    if (summary.isNotEmpty())
    {
        // The 0.8 here matches the least scale given to drawFittedText, so words go just when
        // narrowing would not be enough. A text 130 wide needs 104: it is narrowed into 110 pixels
        // but shortened for 100.
        const auto font = family::familyFont(12.0f, true);
        // Where the window is at its narrowest the words go first ("12.3 of 45.0 s"); then the
        // text is narrowed a little rather than cut.
        if (font.getStringWidthFloat(summary) * 0.8f >
            static_cast<float>(layout.summary.getWidth()))
            summary = summary.fromFirstOccurrenceOf("keeps ", false, false)
                          .replaceFirstOccurrenceOf(" s of ", " of ");
        g.setColour(palette.text);
        g.setFont(font);
        g.drawFittedText(summary, layout.summary, juce::Justification::centredRight, 1, 0.8f);
    }

    paintPanel(g, lookAndFeel, layout.controlsPanel);
    // Relies on knobCells and trimKnobs() having the same length and the same order.
    for (size_t i = 0; i < layout.knobCells.size(); ++i)
        family::drawCaption(g, lookAndFeel, trimKnobs()[i].caption,
                            {layout.knobCells[i].getX(), layout.controlsPanel.getY() + 12,
                             layout.knobCells[i].getWidth(), 14});
}
