/*
 * Draws buttons, toggles and sliders as pills, tracks and shadowed discs in the colours of one
 * palette. setDark chooses the palette and copies some of its colours into JUCE's colour ids, for
 * the parts JUCE draws itself. The button, toggle and slider methods instead fetch the palette
 * through familyPalette at each paint. A component picks a variant by carrying the property
 * "quiet" (buttons) or "leaf" (rotary sliders).
 */
#include "family/FamilyLookAndFeel.h"

#include "family/FamilyFont.h"

namespace family
{

namespace
{

// A property that was never set reads as an empty var, which converts to false, so a component
// without it gets the plain look.
bool flag(const juce::Component& component, const juce::Identifier& property)
{
    return static_cast<bool>(component.getProperties()[property]);
}

// Strict at both ends: -12 to 12 is bipolar, 0 to 10 is not.
bool isBipolar(const juce::Slider& slider)
{
    return slider.getMinimum() < 0.0 && slider.getMaximum() > 0.0;
}

// A pill: a rounded rectangle whose corner radius is half its height.
void fillPill(juce::Graphics& g, juce::Rectangle<float> r)
{
    g.fillRoundedRectangle(r, r.getHeight() * 0.5f);
}

// The line is centred on the edge of r, so half of lineWidth falls outside it; callers inset r to
// keep the line within the component.
void outlinePill(juce::Graphics& g, juce::Rectangle<float> r, float lineWidth)
{
    g.drawRoundedRectangle(r, r.getHeight() * 0.5f, lineWidth);
}

// A thumb: a drop-shadowed disc in the knob colour with a coloured dot in its middle.
void drawThumb(juce::Graphics& g, const FamilyPalette& palette, juce::Point<float> centre,
               float diameter, float dotDiameter, juce::Colour dotColour, float shadowAlpha,
               int shadowRadius, int shadowOffsetY)
{
    juce::Path disc;
    disc.addEllipse(juce::Rectangle<float>(diameter, diameter).withCentre(centre));
    // The palette scales the shadow's strength and 0.6 caps it: a shadowAlpha of 0.18 with a
    // factor of 4 would give 0.72 and is cut to 0.6.
    const auto alpha = juce::jmin(shadowAlpha * palette.shadow, 0.6f);
    // Drawn before the disc, which then covers the shadow's middle.
    juce::DropShadow(juce::Colours::black.withAlpha(alpha), shadowRadius, {0, shadowOffsetY})
        .drawForPath(g, disc);
    g.setColour(palette.knob);
    g.fillPath(disc);
    g.setColour(dotColour);
    g.fillEllipse(juce::Rectangle<float>(dotDiameter, dotDiameter).withCentre(centre));
}

} // namespace

// The palette is replaced first, since each colour id below is filled from it. Nothing here asks
// for a repaint; the draw methods pick up the new colours the next time they run.
void FamilyLookAndFeel::setDark(bool shouldBeDark)
{
    dark = shouldBeDark;
    palette = dark ? FamilyPalette::dark() : FamilyPalette::light();

    setColour(juce::Slider::textBoxTextColourId, palette.textDim);
    // Outline and background are transparent, so the value text stands directly on what lies
    // behind the slider.
    setColour(juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    setColour(juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    setColour(juce::Slider::textBoxHighlightColourId, palette.accent.withAlpha(0.25f));
    setColour(juce::Label::textColourId, palette.textDim);
    setColour(juce::TextEditor::textColourId, palette.text);
    setColour(juce::TextEditor::backgroundColourId, palette.line);
    setColour(juce::TextEditor::highlightColourId, palette.accent.withAlpha(0.3f));
    setColour(juce::CaretComponent::caretColourId, palette.accent);
}

// The caller's background colour is ignored on purpose: every button of the kit is accent.
void FamilyLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button,
                                             const juce::Colour&, bool highlighted, bool down)
{
    const auto& p = familyPalette(button);
    const auto r = button.getLocalBounds().toFloat().reduced(1.0f);

    // Tested before "quiet", so a disabled quiet button gets the same grey-line fill as other
    // disabled ones and no outline.
    if (!button.isEnabled())
    {
        g.setColour(p.line);
        fillPill(g, r);
        return;
    }

    if (flag(button, "quiet"))
    {
        // Fully clear at rest, when only the outline shows. down is tested first because a pressed
        // button is usually highlighted as well.
        g.setColour(p.accent.withAlpha(down ? 0.25f : highlighted ? 0.15f : 0.0f));
        fillPill(g, r);
        g.setColour(p.accent.withAlpha(0.7f));
        outlinePill(g, button.getLocalBounds().toFloat().reduced(1.5f), 1.2f);
        return;
    }

    g.setColour(down ? p.accent.darker(0.2f) : highlighted ? p.accent.brighter(0.1f) : p.accent);
    fillPill(g, r);
}

void FamilyLookAndFeel::drawButtonText(juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto& p = familyPalette(button);
    // Tests in the same order as drawButtonBackground, so the text matches its pill: onAccent is
    // for the accent fill, accent for the nearly clear quiet one.
    g.setColour(!button.isEnabled() ? p.textDim : flag(button, "quiet") ? p.accent : p.onAccent);
    g.setFont(familyFont(13.0f, false));
    g.drawText(button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, true);
}

void FamilyLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button,
                                         bool highlighted, bool)
{
    const auto& p = familyPalette(button);
    const auto r = button.getLocalBounds().toFloat().reduced(1.0f);

    if (button.getToggleState())
    {
        g.setColour(p.accent.withAlpha(highlighted ? 0.24f : 0.17f));
        fillPill(g, r);
        g.setColour(p.accent);
        // Inset by 1.5, the 1.3-pixel line covers 0.85 to 2.15 from the bounds and so hides the
        // fill's edge at 1.
        outlinePill(g, button.getLocalBounds().toFloat().reduced(1.5f), 1.3f);
        // The colour set last in either branch is the one the text below is drawn in.
        g.setColour(p.text);
    }
    else
    {
        g.setColour(highlighted ? p.textDim : p.line);
        outlinePill(g, r, 1.3f);
        g.setColour(p.text.withAlpha(0.75f));
    }

    g.setFont(familyFont(13.0f, false));
    g.drawText(button.getButtonText(), r, juce::Justification::centred, true);
}

juce::Font FamilyLookAndFeel::getLabelFont(juce::Label&)
{
    // The label is not consulted, so a font set on it is ignored here.
    return familyFont(12.0f, true);
}

int FamilyLookAndFeel::getSliderThumbRadius(juce::Slider& slider)
{
    // The horizontal styles listed share one radius, a pixel more than half of the 26-pixel thumb
    // that drawLinearSlider paints; the others keep JUCE's value.
    switch (slider.getSliderStyle())
    {
    case juce::Slider::LinearHorizontal:
    case juce::Slider::LinearBar:
    case juce::Slider::TwoValueHorizontal:
    case juce::Slider::ThreeValueHorizontal:
        return 14;
    default:
        return LookAndFeel_V4::getSliderThumbRadius(slider);
    }
}

// Always one horizontal track with one thumb, whatever the style; a bipolar range fills from
// the middle of the track.
void FamilyLookAndFeel::drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height,
                                         float sliderPos, float, float, juce::Slider::SliderStyle,
                                         juce::Slider& slider)
{
    const auto& p = familyPalette(slider);
    const auto cy = (float)y + (float)height / 2.0f;
    const auto left = (float)x + 14.0f;
    const auto right = (float)(x + width) - 14.0f;
    const auto bipolar = isBipolar(slider);
    const auto origin = bipolar ? (left + right) / 2.0f : left;

    g.setColour(p.line);
    g.fillRoundedRectangle(left - 6.0f, cy - 3.0f, right - left + 12.0f, 6.0f, 3.0f);

    g.setColour(p.accent.withAlpha(dark ? 0.7f : 0.55f));
    // jmin and abs keep the width from going negative on either side of the origin: origin 100 and
    // thumb 60 give a bar from 60, 40 wide.
    g.fillRoundedRectangle(juce::jmin(sliderPos, origin), cy - 3.0f, std::abs(sliderPos - origin),
                           6.0f, 3.0f);

    if (bipolar)
    {
        // The centre mark comes after the fill and before the thumb, so the fill cannot hide it
        // but a centred thumb covers its middle.
        g.setColour(p.textDim.withAlpha(0.5f));
        g.fillRoundedRectangle(origin - 0.75f, cy - 9.0f, 1.5f, 18.0f, 0.75f);
    }

    drawThumb(g, p, {sliderPos, cy}, 26.0f, 9.0f, p.accent, 0.18f, 8, 2);
}

void FamilyLookAndFeel::drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height,
                                         float sliderPos, float startAngle, float endAngle,
                                         juce::Slider& slider)
{
    const auto& p = familyPalette(slider);
    const auto valueColour = flag(slider, "leaf") ? p.leaf : p.accent;

    const auto area = juce::Rectangle<int>(x, y, width, height).toFloat().reduced(6.0f);
    // Leaves room for the thumb, which sits on the arc and reaches 6 pixels beyond it: in a 60 x
    // 60 area the radius is 22, so the thumb ends 28 from the centre, 2 short of the edge.
    const auto radius = juce::jmin(area.getWidth(), area.getHeight()) / 2.0f - 2.0f;
    const auto centre = area.getCentre();
    // Where the value 0 lies along the arc: 0.75 for an unskewed range of -60 to 20. Other ranges
    // fill from the start.
    const auto origin = isBipolar(slider) ? (float)slider.valueToProportionOfLength(0.0) : 0.0f;
    const auto angleAt = [&](float proportion)
    { return startAngle + proportion * (endAngle - startAngle); };
    const juce::PathStrokeType stroke(3.0f, juce::PathStrokeType::curved,
                                      juce::PathStrokeType::rounded);

    juce::Path track;
    track.addCentredArc(centre.x, centre.y, radius, radius, 0.0f, startAngle, endAngle, true);
    g.setColour(p.line);
    g.strokePath(track, stroke);

    // Ordered so that the arc runs clockwise whichever side of the origin the value is on: a
    // position of 0.3 with origin 0.75 fills from 0.3 to 0.75.
    const auto from = angleAt(juce::jmin(sliderPos, origin));
    const auto to = angleAt(juce::jmax(sliderPos, origin));
    // With the value at the origin there is no arc to stroke.
    if (std::abs(to - from) > 0.001f)
    {
        juce::Path value;
        value.addCentredArc(centre.x, centre.y, radius, radius, 0.0f, from, to, true);
        g.setColour(valueColour);
        g.strokePath(value, stroke);
    }

    // Angle 0 points up, clockwise positive.
    const auto a = angleAt(sliderPos);
    // Screen y grows downwards, hence the minus: angle 0 puts the thumb at the top, pi / 2 at the
    // right.
    const juce::Point<float> thumb(centre.x + radius * std::sin(a),
                                   centre.y - radius * std::cos(a));
    drawThumb(g, p, thumb, 12.0f, 5.0f, valueColour, 0.16f, 5, 1);
}

// JUCE resolves the look and feel through the component's parents, so setting it on an editor
// reaches its children. The reference points into that object: setDark changes the colours behind
// it, and it must not outlive the look and feel.
const FamilyPalette& familyPalette(const juce::Component& component)
{
    if (const auto* kit = dynamic_cast<const FamilyLookAndFeel*>(&component.getLookAndFeel()))
        return kit->palette;

    // Static, so the returned reference stays valid after the call; a component under some other
    // look and feel gets the light colours.
    static const FamilyPalette fallback = FamilyPalette::light();
    return fallback;
}

} // namespace family
