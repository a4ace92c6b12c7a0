/*
 * Fills a rounded ground, then one bar per column, mirrored about the centre line, its height
 * taken from the level in decibels and its colour from whether it is kept and whether it sounds.
 */
#include "app/roomtone-picture/TrimmedWave.h"

#include "waveview/WaveGeometry.h"

#include <cmath>

namespace
{

constexpr float cornerRadius = 10.0f; // the waveform view's

} // namespace

void drawTrimmedWave(juce::Graphics& g, const family::FamilyPalette& palette,
                     const std::vector<vorn::Column>& columns, juce::Rectangle<float> area)
{
    juce::Path ground;
    ground.addRoundedRectangle(area, cornerRadius);
    g.setColour(palette.line.withAlpha(0.4f));
    g.fillPath(ground);
    if (columns.empty())
        return;

    const auto kept = palette.accent;
    const auto cutSound = kept.withMultipliedAlpha(0.5f);
    const auto cutSilent = palette.textDim.withAlpha(0.45f);
    const auto centre = area.getCentreY();
    // A norm of 1 stops two pixels short of the edges: an area 150 high gives 73.
    const auto amplitude = area.getHeight() / 2.0f - 2.0f;
    const auto width = area.getWidth() / static_cast<float>(columns.size());
    for (size_t i = 0; i < columns.size(); ++i)
    {
        const auto level = columns[i].level;
        // The logarithm of 0 is minus infinity, so silence skips the conversion.
        const auto norm = level > 0.0f ? vornwave::normFromDb(20.0 * std::log10(level)) : 0.0;
        // Half a pixel each way at least, so silence still shows as a line one pixel high.
        const auto hh = std::max(static_cast<float>(norm) * amplitude, 0.5f);
        g.setColour(columns[i].kept ? kept : norm > 0.0 ? cutSound : cutSilent);
        g.fillRect(juce::Rectangle<float>(area.getX() + static_cast<float>(i) * width, centre - hh,
                                          width, 2.0f * hh));
    }
}
