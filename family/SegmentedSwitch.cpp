/*
 * Splits its width evenly among the labels and maps a mouse position to a segment index. A move
 * records that index as the hover; a release inside hands it to userPicked(). Painting draws the
 * labels, the selection and the hover in one of two styles. Nothing watches the public labels, so
 * set them before setSelected() and repaint after a later change.
 */
#include "family/SegmentedSwitch.h"

#include "family/FamilyFont.h"
#include "family/FamilyLookAndFeel.h"

namespace family
{

void SegmentedSwitch::setSelected(int i)
{
    // Without labels the upper limit is raised from -1 to 0, so any choice becomes segment 0.
    selected = juce::jlimit(0, juce::jmax(labels.size() - 1, 0), i);
    repaint();
}

int SegmentedSwitch::indexAt(int x) const
{
    // With 3 labels on 300 pixels, x = 150 gives 450 / 300 = 1. Without labels the result is -1,
    // the same as no hover.
    const auto i = (x * labels.size()) / juce::jmax(getWidth(), 1);
    return i < 0 ? 0 : juce::jmin(labels.size() - 1, i);
}

// The selection changes first, so onChange can already read it through getSelected(). Picking the
// selected segment again calls onChange too.
void SegmentedSwitch::userPicked(int i)
{
    setSelected(i);
    if (onChange)
        onChange(i);
}

void SegmentedSwitch::mouseMove(const juce::MouseEvent& e)
{
    const auto i = indexAt(e.x);
    if (i != hover)
    {
        hover = i;
        repaint();
    }
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

void SegmentedSwitch::mouseExit(const juce::MouseEvent&)
{
    if (hover != -1)
    {
        hover = -1;
        repaint();
    }
}

// A press alone does nothing, and releasing outside cancels the pick.
void SegmentedSwitch::mouseUp(const juce::MouseEvent& e)
{
    if (!labels.isEmpty() && getLocalBounds().contains(e.getPosition()))
        userPicked(indexAt(e.x));
}

void SegmentedSwitch::paint(juce::Graphics& g)
{
    if (labels.isEmpty())
        return;

    g.setFont(familyFont(12.0f, false));
    if (pills)
        paintPills(g);
    else
        paintTrough(g);
}

void SegmentedSwitch::paintTrough(juce::Graphics& g)
{
    const auto& p = familyPalette(*this);
    const auto r = getLocalBounds().toFloat().reduced(1.0f);
    const auto troughRadius = r.getHeight() / 2.0f;

    g.setColour(p.well.withAlpha(0.45f));
    g.fillRoundedRectangle(r, troughRadius);
    g.setColour(p.textDim.withAlpha(0.35f));
    g.drawRoundedRectangle(r, troughRadius, 1.0f);

    // At a width of 302 with 3 labels, r is 300 wide and sw is 100. Each segment is 96 wide,
    // starting at x = 3, with 4 pixels between neighbours.
    const auto sw = r.getWidth() / (float)labels.size();
    const auto innerWidth = juce::jmax(sw - 4.0f, 0.0f);
    const auto innerHeight = juce::jmax(r.getHeight() - 4.0f, 0.0f);
    const auto radius = innerHeight / 2.0f;

    for (int i = 0; i < labels.size(); ++i)
    {
        const juce::Rectangle<float> segment(1.0f + (float)i * sw + 2.0f, 3.0f, innerWidth,
                                             innerHeight);
        auto labelColour = p.text.withAlpha(0.7f);

        if (i == selected)
        {
            juce::Path pill;
            pill.addRoundedRectangle(segment, radius);
            // The light palette gives 0.12 and the dark one 0.12 * 3.2 = 0.384; the cap keeps a
            // larger factor from going past half opacity.
            const auto alpha = juce::jmin(0.12f * p.shadow, 0.5f);
            juce::DropShadow(juce::Colours::black.withAlpha(alpha), 5, {0, 1}).drawForPath(g, pill);
            g.setColour(p.raised);
            g.fillPath(pill);
            labelColour = p.text;
        }
        else if (i == hover)
        {
            g.setColour(p.raised.withAlpha(0.55f));
            g.fillRoundedRectangle(segment, radius);
        }

        g.setColour(labelColour);
        g.drawText(labels[i], segment, juce::Justification::centred, true);
    }
}

void SegmentedSwitch::paintPills(juce::Graphics& g)
{
    const auto& p = familyPalette(*this);
    const auto n = labels.size();
    // At a width of 314 with 3 labels, (312 - 12) / 3 = 100, so the pills start at 1, 107 and 213.
    // indexAt() ignores the gaps: a click in one picks a neighbouring pill.
    const auto sw = (juce::jmax((float)getWidth() - 2.0f, 0.0f) - 6.0f * (float)(n - 1)) / (float)n;
    const auto h = juce::jmax((float)getHeight() - 2.0f, 0.0f);
    constexpr auto radius = 9.0f;

    for (int i = 0; i < n; ++i)
    {
        const juce::Rectangle<float> segment(1.0f + (float)i * (sw + 6.0f), 1.0f, sw, h);
        // Inset by half a pixel so that a stroke 1 pixel wide stays inside the filled area.
        const auto outline = juce::Rectangle<float>(
            segment.getX() + 0.5f, 1.5f, juce::jmax(sw - 1.0f, 0.0f), juce::jmax(h - 1.0f, 0.0f));

        if (i == selected)
        {
            g.setColour(p.accent.withAlpha(0.17f));
            g.fillRoundedRectangle(segment, radius);
            g.setColour(p.accent);
            g.drawRoundedRectangle(outline, radius, 1.3f);
        }
        else
        {
            if (i == hover)
            {
                g.setColour(p.raised.withAlpha(0.6f));
                g.fillRoundedRectangle(segment, radius);
            }
            g.setColour(p.textDim.withAlpha(0.45f));
            g.drawRoundedRectangle(outline, radius, 1.0f);
        }

        g.setColour(p.text);
        g.drawText(labels[i], segment, juce::Justification::centred, true);
    }
}

} // namespace family
