#include "processor/PluginProcessor.h"

#include "ara/VornDocumentController.h"
#include "ara/VornPlaybackRenderer.h"
#include "common/VornDefaults.h"
#include "common/VornLog.h"
#include "processor/BuildInfo.h"

VornProcessor::VornProcessor()
    : juce::AudioProcessor(BusesProperties()
                               .withInput("Input", juce::AudioChannelSet::stereo(), true)
                               .withOutput("Output", juce::AudioChannelSet::stereo(), true))
{
    controls = vorndefaults::load();

    auto parameter =
        std::make_unique<juce::AudioParameterBool>(juce::ParameterID{"bypass", 1}, "Bypass", false);
    bypass = parameter.get();
    addParameter(parameter.release());

    vornlog::write(vornbuild::creationLine());
    timer.start(250);
}

VornProcessor::~VornProcessor()
{
    // The host may destroy the instance on its thread while a tick runs on the timer's.
    timer.stop();
}

const juce::String VornProcessor::getName() const
{
    return "ZR Tarrow";
}

void VornProcessor::prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock)
{
    const auto* output = getBus(false, 0);
    prepareToPlayForARA(sampleRate, maximumExpectedSamplesPerBlock,
                        output != nullptr ? output->getNumberOfChannels() : 0,
                        getProcessingPrecision());
}

void VornProcessor::releaseResources()
{
    releaseResourcesForARA();
}

void VornProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;
    // While bypassed, our renderer plays the clips untrimmed.
    auto* renderer = dynamic_cast<VornPlaybackRenderer*>(getPlaybackRenderer());
    if (renderer != nullptr)
    {
        renderer->bypassed = isBypassed();
        renderer->cutsOnly = listeningToCuts;
    }
    if (!isBoundToHost())
    {
        processBlockBypassed(buffer, midi);
        return;
    }
    // Bound, the renderers produce the track. In realtime a block that missed a clip cannot be
    // played again; offline it makes the bounce incomplete, which the host must hear of.
    const auto realtime = isNonRealtime() ? Realtime::no : Realtime::yes;
    if (renderer == nullptr || realtime == Realtime::yes)
    {
        processBlockForARA(buffer, realtime, getPlayHead());
        return;
    }
    const auto* playhead = getPlayHead();
    const auto position =
        playhead != nullptr
            ? playhead->getPosition().orFallback(juce::AudioPlayHead::PositionInfo{})
            : juce::AudioPlayHead::PositionInfo{};
    if (!renderer->processBlock(buffer, realtime, position))
        ++incompleteOfflineBlocks;
}

double VornProcessor::getTailLengthSeconds() const
{
    double tail = 0.0;
    getTailLengthSecondsForARA(tail);
    return tail;
}

bool VornProcessor::acceptsMidi() const
{
    return false;
}

bool VornProcessor::producesMidi() const
{
    return false;
}

juce::AudioProcessorParameter* VornProcessor::getBypassParameter() const
{
    return bypass;
}

int VornProcessor::getNumPrograms()
{
    return 1;
}

int VornProcessor::getCurrentProgram()
{
    return 0;
}

void VornProcessor::setCurrentProgram(int) {}

const juce::String VornProcessor::getProgramName(int)
{
    // Hosts list the one program by this name.
    return getName();
}

void VornProcessor::changeProgramName(int, const juce::String&) {}

bool VornProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    // As many channels as a clip may have, so a bounce keeps every one.
    const auto output = layouts.getMainOutputChannelSet();
    if (output.size() < 1 || output.size() > VornPlaybackRenderer::maxSourceChannels)
        return false;
    return layouts.getMainInputChannelSet() == output;
}

bool VornProcessor::isBypassed() const
{
    if (bypass == nullptr)
        return false;
    const juce::AudioProcessorParameter& parameter = *bypass;
    return parameter.getValue() >= 0.5f;
}

void VornProcessor::setBypassed(bool shouldBypass)
{
    if (bypass == nullptr)
        return;
    bypass->beginChangeGesture();
    if (bypass->get() != shouldBypass)
        bypass->setValueNotifyingHost(shouldBypass ? 1.0f : 0.0f);
    bypass->endChangeGesture();
}

void VornProcessor::didBindToARA() noexcept
{
    juce::AudioProcessorARAExtension::didBindToARA();
    // Checked: a test may bind the processor to a document controller that is not ours.
    boundController = dynamic_cast<vornara::VornDocumentController*>(
        juce::ARADocumentControllerSpecialisation::getSpecialisedDocumentController(
            ARA::PlugIn::PlugInExtension::getDocumentController()));
    bound = true;
    const auto yesNo = [](bool present) { return juce::String(present ? "yes" : "no"); };
    vornlog::write("bound to the host's ARA document: playback renderer " +
                   yesNo(isPlaybackRenderer()) + ", editor renderer " + yesNo(isEditorRenderer()) +
                   ", editor view " + yesNo(isEditorView()));
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VornProcessor();
}
