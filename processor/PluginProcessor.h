#pragma once

#include "platform/ara/AraGlue.h"
#include "processor/ThemeState.h"

// The plug-in instance the host loads, one per plug-in slot. Unbound it passes the track's
// audio through; bound to the host's ARA document it hands every block to its renderers.
class VornProcessor : public juce::AudioProcessor, public juce::AudioProcessorARAExtension
{
public:
    VornProcessor();
    ~VornProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorParameter* getBypassParameter() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int index, const juce::String& newName) override;
    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    // Message thread. Driven by the editor's bypass toggle; the host's bypass moves the same
    // parameter.
    bool isBypassed() const;
    void setBypassed(bool shouldBypass);

    // The instance's light or dark theme. Message thread.
    bool isDarkMode() const;
    void setDarkMode(bool dark);

    // Whether the host has bound this instance to its ARA document.
    bool isBoundToHost() const;

protected:
    // Message thread, once, when the host binds this instance.
    void didBindToARA() noexcept override;

private:
    juce::AudioParameterBool* bypass = nullptr; // owned by the parameter list
    juce::ValueTree state{"VORNSTATE"};         // saved in the plug-in state chunk
    ThemeState theme{state};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VornProcessor)
};
