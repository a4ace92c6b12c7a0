// The only file of the processor that knows the editor.
#include "editor/VornEditor.h"
#include "processor/PluginProcessor.h"

juce::AudioProcessorEditor* VornProcessor::createEditor()
{
    return new VornEditor(*this, *this);
}

bool VornProcessor::hasEditor() const
{
    return true;
}
