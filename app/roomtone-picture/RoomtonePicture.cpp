// Draws a recording trimmed through the plug-in twice, one above the other, into one PNG: with
// its cut parts silent and with them filled with the recording's own room tone:
//   roomtone_picture <recording> <output.png>
// Both are played offline as zr-tarrow renders, with the main job's controls. Needs no
// display; settings and log go to a temporary folder, never the user's.
#include "app/pictures/PictureFiles.h"
#include "app/roomtone-picture/PeakColumns.h"
#include "app/roomtone-picture/TrimmedRender.h"
#include "app/roomtone-picture/TrimmedWave.h"

#include "family/Drawing.h"
#include "family/FamilyFont.h"

#include <cstdio>
#include <iterator>
#include <vector>

namespace
{

constexpr int panelWidth = 760;
constexpr int panelHeight = 150;
constexpr int margin = 24;
constexpr int captionHeight = 22;
constexpr int rowHeight = captionHeight + panelHeight + 16;
constexpr int titleHeight = 56;
constexpr int width = panelWidth + 2 * margin;
constexpr float scale = 2.0f; // as on a high-density screen

struct Panel
{
    const char* caption;
    bool roomTone;
};

constexpr Panel panels[] = {{"Trimmed: the cuts silent", false},
                            {"Trimmed: the cuts filled with the room's own tone", true}};

void paintPicture(juce::Graphics& g, const std::vector<TrimmedRender>& renders, int height)
{
    family::FamilyLookAndFeel lookAndFeel;
    lookAndFeel.setDark(false);
    const auto& p = lookAndFeel.palette;
    g.setGradientFill(juce::ColourGradient::vertical(p.background, 0.0f, p.backgroundLow,
                                                     static_cast<float>(height)));
    g.fillAll();
    g.setColour(p.text);
    g.setFont(family::familyFont(21.0f, true).withExtraKerningFactor(0.1f));
    g.drawText("room tone", margin, 16, panelWidth, 28, juce::Justification::centredLeft);

    auto y = titleHeight;
    for (size_t i = 0; i < renders.size(); ++i)
    {
        family::drawCaption(g, lookAndFeel, panels[i].caption, {margin, y, panelWidth, 14});
        const auto columns = peakColumns(renders[i].audio, renders[i].kept,
                                         juce::roundToInt(static_cast<float>(panelWidth) * scale));
        const juce::Rectangle<int> area(margin, y + captionHeight, panelWidth, panelHeight);
        drawTrimmedWave(g, p, columns, area.toFloat());
        y += rowHeight;
    }
}

} // namespace

int main(int argc, char** argv)
{
    const auto files = pictures::fileArguments(argc, argv, 2, "<recording> <output.png>");
    if (files.empty())
        return 2;
    const auto& recording = files[0];
    const auto& output = files[1];

    const pictures::ScratchHome home;
    const juce::ScopedJuceInitialiser_GUI juce;
    std::vector<TrimmedRender> renders;
    for (const auto& panel : panels)
    {
        renders.push_back(renderTrimmed(recording, panel.roomTone));
        if (renders.back().error.isNotEmpty())
        {
            std::fprintf(stderr, "%s\n", renders.back().error.toRawUTF8());
            return 1;
        }
    }

    const auto height = titleHeight + static_cast<int>(std::size(panels)) * rowHeight;
    juce::Image image(juce::Image::RGB, juce::roundToInt(static_cast<float>(width) * scale),
                      juce::roundToInt(static_cast<float>(height) * scale), true,
                      juce::SoftwareImageType());
    {
        juce::Graphics g(image);
        g.addTransform(juce::AffineTransform::scale(scale));
        paintPicture(g, renders, height);
    }
    if (!pictures::writePng(image, output))
    {
        std::fprintf(stderr, "could not write %s\n", output.getFullPathName().toRawUTF8());
        return 1;
    }
    return 0;
}
