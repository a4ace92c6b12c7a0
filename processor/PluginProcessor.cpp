#include "processor/PluginProcessor.h"

#include "processor/BuildInfo.h"
#include "processor/VornLog.h"

VornProcessor::VornProcessor()
    : juce::AudioProcessor(BusesProperties()
                               .withInput("Input", juce::AudioChannelSet::stereo(), true)
                               .withOutput("Output", juce::AudioChannelSet::stereo(), true))
{
    auto parameter =
        std::make_unique<juce::AudioParameterBool>(juce::ParameterID{"bypass", 1}, "Bypass", false);
    bypass = parameter.get();
    addParameter(parameter.release());

    vornlog::write(vornbuild::creationLine());
}

VornProcessor::~VornProcessor() = default;

const juce::String VornProcessor::getName() const
{
    return "ZR Tarrow";
}

void VornProcessor::prepareToPlay(double, int) {}

void VornProcessor::releaseResources() {}

void VornProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;
    processBlockBypassed(buffer, midi);
}

double VornProcessor::getTailLengthSeconds() const
{
    return 0.0;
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

juce::AudioProcessorEditor* VornProcessor::createEditor()
{
    return nullptr;
}

bool VornProcessor::hasEditor() const
{
    return false;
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
    return {};
}

void VornProcessor::changeProgramName(int, const juce::String&) {}

bool VornProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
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

bool VornProcessor::isDarkMode() const
{
    return theme.isDark();
}

void VornProcessor::setDarkMode(bool dark)
{
    theme.setDark(dark);
}

bool VornProcessor::isBoundToHost() const
{
    return false;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VornProcessor();
}
