/*
 * Lays out the ruler's time labels and the playhead's pill in one pixel space, so a label can be
 * tested against the pill and dropped whole. The boxes are sized from texts measured in rulerFont,
 * so they fit only text drawn in that font. Nothing is kept between calls.
 */
#include "waveview/RulerLabels.h"

#include "family/FamilyFont.h"
#include "family/FormatTime.h"
#include "waveview/WaveGeometry.h"

#include <cmath>

namespace vornwave
{

namespace
{

constexpr float labelGap = 6.0f; // least room between two labels

} // namespace

juce::Font rulerFont()
{
    return family::familyFont(10.0f, false);
}

std::vector<RulerLabel> rulerLabels(double start, double span, int width,
                                    juce::Rectangle<float> area)
{
    std::vector<RulerLabel> labels;
    if (width <= 0 || !(span > 0.0))
        return labels;
    const auto font = rulerFont();
    const auto w = static_cast<float>(width);
    const auto step = rulerStep(span, width);
    const auto secondsPerPixel = span / width;
    // Begins at the first multiple of step inside the view: start 2.3 with step 1 gives 3. The
    // 1e-9 keeps a last tick that rounding put just past the end.
    for (auto t = std::ceil(start / step) * step; t <= start + span + 1e-9; t += step)
    {
        RulerLabel label;
        label.tickX = static_cast<float>((t - start) / secondsPerPixel);
        label.text = juce::String(family::formatTime(t, step));
        const auto textWidth = std::ceil(font.getStringWidthFloat(label.text)) + 2.0f;
        // Skipping here also keeps the upper limit passed to jlimit from going negative.
        if (textWidth > w)
            continue;
        const auto left = juce::jlimit(0.0f, w - textWidth, label.tickX - textWidth / 2.0f);
        label.box = {left, area.getY() + 3.0f, textWidth, area.getHeight() - 3.0f};
        // Compared with the last label kept, so a dropped one takes up no room.
        if (!labels.empty() && labels.back().box.getRight() + labelGap > left)
            continue;
        labels.push_back(label);
    }
    return labels;
}

juce::Rectangle<float> rulerPillBox(float x, int width, juce::Rectangle<float> area)
{
    const auto ph = area.getHeight() + 1.0f;
    const auto pillY = area.getY() + area.getHeight() / 2.0f + 1.0f - ph / 2.0f;
    return {rulerPillX(x, width) - 1.0f, pillY, 60.0f, ph};
}

std::vector<RulerLabel> labelsBeside(const std::vector<RulerLabel>& labels,
                                     std::optional<juce::Rectangle<float>> pill)
{
    std::vector<RulerLabel> standing;
    for (const auto& label : labels)
        if (!pill || !label.box.intersects(*pill))
            standing.push_back(label);
    return standing;
}

} // namespace vornwave
