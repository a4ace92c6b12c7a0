// Paints the plug-in's real editor, light and dark, into two PNGs, and the light one once more
// in its steady state (painted twice) into editor-2x.png:
//   editor_gallery <recording.wav> <output folder>
// The editor belongs to an instance that a host document has bound to a track holding the
// recording, analysed and trimmed as the main job's example does, with the playhead parked
// mid-clip and the pointer on the Threshold knob. Needs no display; settings go to a
// temporary folder, never the user's.
#include "app/pictures/PictureFiles.h"
#include "app/zr-tarrow/Track.h"
#include "ara/VornDocumentController.h"
#include "editor/VornEditor.h"
#include "family/HelpSetting.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace
{

constexpr float scale = 2.0f; // as on a high-density screen

// The renderer's last report: stopped at this many seconds into the first clip.
void parkPlayhead(zrtarrow::Track& track, double seconds)
{
    auto& source = track.plugInSource(track.getClips().front());
    auto* controller = juce::ARADocumentControllerSpecialisation::getSpecialisedDocumentController<
        vornara::VornDocumentController>(source.getDocumentController());
    controller->reportPlayhead(static_cast<long long>(seconds * track.getSampleRate()),
                               track.getSampleRate(), false);
}

// paints times the editor into one image, the last paint being the one kept: a second paint of
// the same state shows what the waveform view keeps once nothing changes.
juce::Image paintEditor(VornEditor& editor, int paints)
{
    juce::Image image(juce::Image::RGB,
                      juce::roundToInt(static_cast<float>(editor.getWidth()) * scale),
                      juce::roundToInt(static_cast<float>(editor.getHeight()) * scale), true,
                      juce::SoftwareImageType());
    for (int paint = 0; paint < paints; ++paint)
    {
        juce::Graphics g(image);
        g.addTransform(juce::AffineTransform::scale(scale));
        editor.paintEntireComponent(g, true);
    }
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    const auto files = pictures::fileArguments(argc, argv, 2, "<recording.wav> <output folder>");
    if (files.empty())
        return 2;
    const auto& recording = files[0];
    const auto& folder = files[1];

    const pictures::ScratchHome home;

    int result = 0;
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        family::setHelpOn(true, juce::Time::getMillisecondCounter());

        zrtarrow::Options options;
        options.inputs.add(recording.getFullPathName());
        options.quiet = true;
        options.thresholdDb = -40.0f;
        options.allSilences = true;
        options.depthDb = -10.0f; // the Depth bar set, and the sound the cut parts keep drawn
        zrtarrow::Progress progress(true);
        auto track = zrtarrow::Track::openAnalysed(options, progress);
        if (track == nullptr)
            return 1;
        folder.createDirectory();
        for (const bool dark : {false, true})
        {
            // Parked again for each picture, so both show a fresh report of the same stop.
            parkPlayhead(*track, 4.2);
            auto& processor = track->getProcessor();
            processor.setDarkMode(dark);
            std::unique_ptr<VornEditor> editor(dynamic_cast<VornEditor*>(processor.createEditor()));
            auto& content = editor->getContent();
            content.timerCallback(); // the clip's values
            // The pointer rests on the Threshold knob, so the view lights the threshold.
            content.holdTracker.held = &content.thresholdSlider;
            content.timerCallback();
            content.holdTracker.held = nullptr;

            std::vector<std::pair<juce::File, int>> outputs{
                {folder.getChildFile(dark ? "editor-dark.png" : "editor-light.png"), 1}};
            if (!dark)
                outputs.push_back({folder.getChildFile("editor-2x.png"), 2});
            for (const auto& [file, paints] : outputs)
                if (!pictures::writePng(paintEditor(*editor, paints), file))
                {
                    std::fprintf(stderr, "cannot write %s\n", file.getFullPathName().toRawUTF8());
                    result = 1;
                }
        }
    }
    return result;
}
