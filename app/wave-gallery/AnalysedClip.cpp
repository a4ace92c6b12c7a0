/*
 * Runs the plug-in in this process on a short-lived ARA document, so a recording can be analysed
 * without a real host application. analyseClip() builds source, modification and region in one
 * edit, binds a processor to the document and hands it the controls before sample access is
 * switched on. It then drives the controller's timer by hand until the display snapshot is
 * complete or the time limit passes.
 */
#include "app/wave-gallery/AnalysedClip.h"
#include "processor/InProcessEntry.h"

#include "ara/ObjectsByRef.h"
#include "ara/VornDocumentController.h"
#include "platform/ara/host/Document.h"
#include "platform/ara/host/FileAudioProvider.h"
#include "processor/PluginProcessor.h"

#include <limits>

namespace
{

constexpr juce::uint32 timeoutMs = 60000;

bool complete(const VornDisplay& d)
{
    return d.hasRegion && d.envelope != nullptr && d.segments != nullptr;
}

} // namespace

AnalysedClip analyseClip(const juce::File& recording, const vorn::Controls& controls)
{
    AnalysedClip result;
    std::shared_ptr<arahost::FileAudioProvider> audio = arahost::FileAudioProvider::open(recording);
    if (audio == nullptr || audio->getNumSamples() <= 0)
    {
        result.error = "cannot read audio from " + recording.getFullPathName();
        return result;
    }

    arahost::Document document(createARAFactory());
    auto* controller = vornara::controllerOf(document.getControllerRef());
    controller->setPacing({0, 1});

    const auto name = recording.getFileNameWithoutExtension();
    document.beginEditing();
    arahost::SourceOptions sourceOptions;
    sourceOptions.name = name;
    sourceOptions.audio = audio;
    const auto source = document.createSource(sourceOptions);
    const auto modification = document.createModification(source);
    arahost::RegionOptions region;
    region.name = name;
    // Samples over rate gives seconds: 441000 samples at 44100 Hz last 10 s. The same length is
    // used for playback and modification time, so the clip plays unstretched.
    region.durationInPlaybackTime =
        static_cast<double>(audio->getNumSamples()) / audio->getSampleRate();
    region.durationInModificationTime = region.durationInPlaybackTime;
    const auto clip = document.createRegion(modification, region);
    document.endEditing();

    // What the editor sees goes through the processor's editor face only.
    VornProcessor processor;
    document.bind(vornentry::binding(processor), {true, false, true})->addToPlaybackRenderer(clip);
    VornEditorHost& host = processor;
    host.setControls(controls);
    document.enableSampleAccess(source, true);

    // The first tick starts the read; later ticks publish the segments once it is done.
    controller->timerCallback();
    controller->setPacing({std::numeric_limits<juce::uint32>::max(), 1});
    const auto start = juce::Time::getMillisecondCounter();
    // The unsigned subtraction stays right even if the millisecond counter wraps round.
    while (!complete(host.getDisplay()) && juce::Time::getMillisecondCounter() - start < timeoutMs)
    {
        // Nobody else runs the message loop here, so messages posted to this thread are delivered
        // only during these 5 ms slices.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        controller->timerCallback();
    }

    result.display = host.getDisplay();
    // The loop also ends on a timeout, so the final snapshot is tested again. A partial one is
    // cleared, which keeps hasRegion false on failure.
    if (!complete(result.display))
    {
        result.error = "the plug-in did not finish analysing " + recording.getFullPathName();
        result.display = {};
    }
    return result;
}
