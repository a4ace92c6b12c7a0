// Draws every widget of the UI kit, light and dark side by side, into one PNG:
//   kit_gallery <output.png>
// Needs no display. Pop-up help is switched in a temporary settings folder, never the user's.
#include "app/kit-gallery/GalleryPanel.h"

#include "family/HelpSetting.h"

#include <cstdio>
#include <cstdlib>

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
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <output.png>\n", argv[0]);
        return 2;
    }
    const auto output = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);

    const juce::TemporaryFile settings(juce::File(), juce::TemporaryFile::useHiddenFile);
    settings.getFile().createDirectory();
    setenv("HOME", settings.getFile().getFullPathName().toRawUTF8(), 1);
    setenv("XDG_CONFIG_HOME", settings.getFile().getFullPathName().toRawUTF8(), 1);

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

        output.getParentDirectory().createDirectory();
        output.deleteFile();
        juce::FileOutputStream stream(output);
        juce::PNGImageFormat png;
        if (!stream.openedOk() || !png.writeImageToStream(image, stream))
        {
            std::fprintf(stderr, "could not write %s\n", output.getFullPathName().toRawUTF8());
            result = 1;
        }
    }
    settings.getFile().deleteRecursively();
    return result;
}
