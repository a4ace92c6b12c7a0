// Draws every widget of the UI kit, light and dark side by side, into one PNG:
//   kit_gallery <output.png>
// Needs no display. Pop-up help is switched in a temporary settings folder, never the user's.
#include "app/kit-gallery/GalleryPanel.h"
#include "app/pictures/PictureFiles.h"

#include "family/HelpSetting.h"

#include <cstdio>

namespace
{

constexpr float scale = 2.0f; // as on a high-density screen

void paintPanel(juce::Graphics& g, GalleryPanel& panel, int x)
{
    juce::Graphics::ScopedSaveState state(g);
    g.setOrigin(x, 0);
    g.reduceClipRegion(panel.getLocalBounds());
    panel.paintEntireComponent(g, true);

    // The second help button shows the switched-off look.
    family::setHelpOn(false, juce::Time::getMillisecondCounter());
    g.reduceClipRegion(panel.helpOffArea());
    panel.paintEntireComponent(g, true);
    family::setHelpOn(true, juce::Time::getMillisecondCounter());
}

} // namespace

int main(int argc, char** argv)
{
    const auto files = pictures::fileArguments(argc, argv, 1, "<output.png>");
    if (files.empty())
        return 2;
    const auto& output = files[0];

    const pictures::ScratchHome home;

    int result = 0;
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        family::setHelpOn(true, juce::Time::getMillisecondCounter());

        GalleryPanel light(false), dark(true);
        juce::Image image(juce::Image::RGB, juce::roundToInt(2 * GalleryPanel::width * scale),
                          juce::roundToInt(GalleryPanel::height * scale), true,
                          juce::SoftwareImageType());
        {
            juce::Graphics g(image);
            g.addTransform(juce::AffineTransform::scale(scale));
            paintPanel(g, light, 0);
            paintPanel(g, dark, GalleryPanel::width);
        }

        if (!pictures::writePng(image, output))
        {
            std::fprintf(stderr, "could not write %s\n", output.getFullPathName().toRawUTF8());
            result = 1;
        }
    }
    return result;
}
