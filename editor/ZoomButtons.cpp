/*
 * Draws four buttons inside one component and finds the one under the pointer by its x position.
 * The table of faces serves both hit test and painting, so what is drawn is also what reacts.
 * Moving the mouse only updates the hover index; the release runs the callback. The owner sets the
 * callbacks and keeps enabled and followOn up to date, then asks for a repaint.
 */
#include "editor/ZoomButtons.h"

#include "family/FamilyFont.h"
#include "family/FamilyLookAndFeel.h"

namespace
{

// A null text selects the drawn playhead glyph instead of a label.
struct Face
{
    int left, width; // hit range and drawn pill, in pixels
    const char* text;
    float fontHeight;
};

// The minus sign, not a hyphen.
const std::array<Face, 4> faces{{{0, 30, "\xe2\x88\x92", 15.0f},
                                 {36, 30, "+", 15.0f},
                                 {72, 40, "Fit", 11.5f},
                                 {118, 30, nullptr, 0.0f}}};

void drawPlayheadGlyph(juce::Graphics& g, juce::Point<float> centre)
{
    g.fillRect(centre.x - 0.75f, centre.y - 6.0f, 1.5f, 12.0f);
    juce::Path head;
    head.addTriangle(centre.x - 4.0f, centre.y - 6.0f, centre.x + 4.0f, centre.y - 6.0f, centre.x,
                     centre.y - 1.5f);
    g.fillPath(head);
}

} // namespace

ZoomButtons::ZoomButtons()
{
    setTooltip("Zoom out, zoom in, fit, follow the playhead.");
}

ZoomButtons::~ZoomButtons() = default;

int ZoomButtons::buttonAt(int x) const
{
    if (getHeight() <= 0)
        return none;
    // The ranges include their left edge but not their right: 0 to 29 is zoom out, 30 to 35 is a
    // gap that hits nothing, and 36 starts zoom in.
    for (int i = 0; i < static_cast<int>(faces.size()); ++i)
        if (x >= faces[static_cast<size_t>(i)].left &&
            x < faces[static_cast<size_t>(i)].left + faces[static_cast<size_t>(i)].width)
            return i;
    return none;
}

void ZoomButtons::mouseMove(const juce::MouseEvent& e)
{
    hover = buttonAt(e.x);
    repaint();
}

void ZoomButtons::mouseExit(const juce::MouseEvent&)
{
    hover = none;
    repaint();
}

void ZoomButtons::mouseUp(const juce::MouseEvent& e)
{
    // The place of the release decides which button acts, and a disabled one does nothing.
    const auto i = buttonAt(e.x);
    if (i == none || !enabled[static_cast<size_t>(i)])
        return;
    // Must keep the order of faces and enabled, as one index serves all three. An unset callback
    // is skipped.
    const std::array<std::function<void()>*, 4> callbacks{&onZoomOut, &onZoomIn, &onFit, &onFollow};
    if (auto& callback = *callbacks[static_cast<size_t>(i)])
        callback();
}

void ZoomButtons::paint(juce::Graphics& g)
{
    for (int i = 0; i < static_cast<int>(faces.size()); ++i)
        paintButton(g, i);
}

void ZoomButtons::paintButton(juce::Graphics& g, int index)
{
    const auto& palette = family::familyPalette(*this);
    const auto& face = faces[static_cast<size_t>(index)];
    const auto on = enabled[static_cast<size_t>(index)];
    const auto h = static_cast<float>(juce::jmax(getHeight() - 1, 0));
    // Half a pixel in and one pixel narrower than the hit range: zoom in, at 36 and 30 wide, is
    // drawn from 36.5 to 65.5.
    const juce::Rectangle<float> r(static_cast<float>(face.left) + 0.5f, 0.5f,
                                   static_cast<float>(face.width - 1), h);

    // Both states require the button to be enabled, so a disabled one shows neither hover nor
    // follow and has its face faded to 0.4.
    const auto lit = hover == index && on;
    const auto active = index == follow && followOn && on;

    if (active)
        g.setColour(palette.accent.withAlpha(static_cast<juce::uint8>(0xe6)));
    else
        g.setColour(lit ? palette.line : palette.line.withAlpha(static_cast<juce::uint8>(0x73)));
    g.fillRoundedRectangle(r, h / 2.0f);

    const auto faceColour = active ? palette.onAccent : (lit ? palette.text : palette.textDim);
    g.setColour(faceColour.withAlpha(on ? 1.0f : 0.4f));
    if (face.text == nullptr)
    {
        drawPlayheadGlyph(g, r.getCentre());
        return;
    }
    g.setFont(family::familyFont(face.fontHeight, false));
    g.drawText(juce::String::fromUTF8(face.text), r, juce::Justification::centred, true);
}
