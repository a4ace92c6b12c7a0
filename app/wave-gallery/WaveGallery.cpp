// Draws the waveform view in each of its states, light and dark side by side, into one PNG:
//   wave_gallery <recording> <output.png>
// The recording (the main job's example) is read and analysed by the plug-in through its editor
// face. Needs no display. Settings and log go to a temporary folder while the plug-in runs.
#include "app/pictures/PictureFiles.h"
#include "app/wave-gallery/AnalysedClip.h"
#include "editor/TrimKnobs.h"

#include "family/Drawing.h"
#include "family/FamilyFont.h"
#include "waveview/VornWaveView.h"

#include <cstdio>
#include <cstdlib>

namespace
{

constexpr int panelWidth = 600;
constexpr int panelHeight = 200;
constexpr int margin = 24;
constexpr int captionHeight = 22;
// Caption, panel and a gap of 16 before the next caption: 22 + 200 + 16 = 238 logical pixels.
constexpr int rowHeight = captionHeight + panelHeight + 16;
constexpr int titleHeight = 56;
constexpr float scale = 2.0f; // as on a high-density screen

// Answers the view with the snapshot it was given; the gallery makes no gestures.
class SnapshotHost : public VornEditorHost
{
public:
    explicit SnapshotHost(VornDisplay d) : display(std::move(d)) {}
    VornDisplay getDisplay() const override { return display; }
    bool isBoundToHost() const override { return true; }
    vorn::Controls getControls() const override { return display.controls; }
    // Changes only this host's copy of the snapshot; nothing is analysed again.
    void setControls(const vorn::Controls& c) override { display.controls = c; }
    void seekTo(double) override {}
    VornPlayhead playheadNow() const override { return display.playhead; }
    bool isDarkMode() const override { return false; }
    void setDarkMode(bool) override {}
    vorn::ExportResult exportCurrent() override { return {}; }

private:
    VornDisplay display;
};

// A caption and the steps that bring a new view into the state it names. prepare runs once the
// view has its size and just before it is painted.
struct Panel
{
    const char* caption;
    std::function<void(VornWaveView&, const VornDisplay&)> prepare;
};

// Makes a host and a view for this one panel and drops both at the end, so no zoom or hover
// carries over to the next. x and y are the caption's corner in logical pixels.
void paintPanel(juce::Graphics& g, family::FamilyLookAndFeel& lookAndFeel, const VornDisplay& clip,
                const Panel& panel, int x, int y)
{
    family::drawCaption(g, lookAndFeel, panel.caption, {x, y, panelWidth, 14});

    SnapshotHost host(clip);
    VornWaveView view(host);
    // With its timer stopped, the view is changed only by the calls made here.
    view.stopTimer();
    view.setLookAndFeel(&lookAndFeel);
    view.setSize(panelWidth, panelHeight);
    panel.prepare(view, clip);

    // Puts the origin and clip back at the end, so the next caption is placed in the picture's
    // coordinates again. The origin has to move before the clip is set, because the local bounds
    // count from the view's own corner.
    juce::Graphics::ScopedSaveState state(g);
    g.setOrigin(x, y + captionHeight);
    g.reduceClipRegion(view.getLocalBounds());
    view.paintEntireComponent(g, true);
    // The look and feel belongs to paintColumn and serves its other panels too, so the view lets
    // go of it before it is destroyed.
    view.setLookAndFeel(nullptr);
}

// Called for each column and once more for the image's height, so a new entry makes the picture
// taller without further changes.
std::vector<Panel> panels()
{
    return {
        {"Whole clip", [](VornWaveView& v, const VornDisplay& d) { v.setDisplay(d, true); }},
        {"Zoomed in, playing",
         [](VornWaveView& v, const VornDisplay& d)
         {
             // The display goes in before the zoom, so that zoomBy and getView work on this clip.
             v.setDisplay(d, true);
             v.zoomBy(3.0);
             auto playing = d;
             // Placed from the zoomed view, 45% of the way across what is visible: a start of 2
             // and a span of 4 give 3.8.
             playing.playhead = {true, true, v.getView().start + 0.45 * v.getView().span, true};
             v.setDisplay(playing, true);
         }},
        {"Threshold hovered",
         [](VornWaveView& v, const VornDisplay& d)
         {
             v.setDisplay(d, true);
             // The index into trimKnobs, the control and the value belong together: 0 goes with
             // the threshold here, 3 with the minimum silence below.
             v.setHover(VornWaveView::thresholdControl,
                        readoutText(trimKnobs()[0], d.controls.thresholdDb));
         }},
        {"Min silence hovered",
         [](VornWaveView& v, const VornDisplay& d)
         {
             v.setDisplay(d, true);
             v.setHover(VornWaveView::minSilenceControl,
                        readoutText(trimKnobs()[3], d.controls.gapMs));
         }},
        {"Reading",
         [](VornWaveView& v, const VornDisplay& d)
         {
             auto reading = d;
             // Only the copy loses its pointers; the clip's own display stays whole for the panels
             // that follow.
             reading.envelope = nullptr;
             reading.segments = nullptr;
             v.setDisplay(reading, true);
         }},
        {"Not connected", [](VornWaveView& v, const VornDisplay& d) { v.setDisplay(d, false); }},
        {"No clip", [](VornWaveView& v, const VornDisplay&) { v.setDisplay({}, true); }},
    };
}

// Paints one theme's column starting at x. The theme is set before the palette is read, and the
// ground fills only this column's rectangle, so the second column leaves the first one standing.
void paintColumn(juce::Graphics& g, bool dark, const VornDisplay& clip, int x, int height)
{
    family::FamilyLookAndFeel lookAndFeel;
    lookAndFeel.setDark(dark);
    const auto& p = lookAndFeel.palette;
    const auto width = panelWidth + 2 * margin;
    g.setGradientFill(juce::ColourGradient::vertical(p.background, 0.0f, p.backgroundLow,
                                                     static_cast<float>(height)));
    g.fillRect(x, 0, width, height);
    g.setColour(p.text);
    g.setFont(family::familyFont(21.0f, true).withExtraKerningFactor(0.1f));
    g.drawText(dark ? "waveform, dark" : "waveform, light", x + margin, 16, 300, 28,
               juce::Justification::centredLeft);

    auto y = titleHeight;
    for (const auto& panel : panels())
    {
        paintPanel(g, lookAndFeel, clip, panel, x + margin, y);
        y += rowHeight;
    }
}

// Points a variable at a folder for its lifetime and puts the old value back afterwards.
class ScopedVariable
{
public:
    // Keeps the pointer, not a copy of the name, so the text has to outlive the object, as a
    // literal does. name is declared before old because old is read through it.
    ScopedVariable(const char* variableName, const juce::File& folder)
        : name(variableName), old(juce::SystemStats::getEnvironmentVariable(name, {}))
    {
        setenv(name, folder.getFullPathName().toRawUTF8(), 1);
    }
    ~ScopedVariable()
    {
        // A variable that was unset and one that was set to an empty text both read as empty, and
        // both end up unset.
        if (old.isEmpty())
            unsetenv(name);
        else
            setenv(name, old.toRawUTF8(), 1);
    }

private:
    const char* name;
    juce::String old;
};

} // namespace

int main(int argc, char** argv)
{
    const auto files = pictures::fileArguments(argc, argv, 2, "<recording> <output.png>");
    if (files.empty())
        return 2;
    const auto& recording = files[0];
    const auto& output = files[1];

    // Made before the framework's initialiser, so the variables are in place when it starts, and
    // destroyed after it, so the folder is removed last.
    const pictures::ScratchHome home;
    const juce::ScopedJuceInitialiser_GUI juce;
    // The main job's controls: every silence cut, a little above the default threshold.
    vorn::Controls controls;
    controls.thresholdDb = -40.0f;
    controls.allSilences = true;
    const auto clip = analyseClip(recording, controls);
    if (clip.error.isNotEmpty())
    {
        std::fprintf(stderr, "%s\n", clip.error.toRawUTF8());
        return 1;
    }

    const auto columnWidth = panelWidth + 2 * margin;
    // Seven panels give 56 + 7 * 238 = 1722 logical pixels, so the image is 3444 pixels high at a
    // scale of 2.
    const auto height = titleHeight + static_cast<int>(panels().size()) * rowHeight;
    juce::Image image(juce::Image::RGB, juce::roundToInt(2 * columnWidth * scale),
                      juce::roundToInt(static_cast<float>(height) * scale), true,
                      juce::SoftwareImageType());
    {
        // The not-connected panel names the log in the reader's home, not this machine's.
        const ScopedVariable neutralHome("XDG_STATE_HOME", juce::File("/home/you/.local/state"));
        // The block ends the drawing before the image is written, and also gives XDG_STATE_HOME
        // back the scratch folder.
        juce::Graphics g(image);
        g.addTransform(juce::AffineTransform::scale(scale));
        paintColumn(g, false, clip.display, 0, height);
        paintColumn(g, true, clip.display, columnWidth, height);
    }

    if (!pictures::writePng(image, output))
    {
        std::fprintf(stderr, "could not write %s\n", output.getFullPathName().toRawUTF8());
        return 1;
    }
    return 0;
}
