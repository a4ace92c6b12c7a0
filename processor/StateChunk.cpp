// The instance's state block that the host saves with the project: the `state` tree as XML in
// the framework's binary wrapping. Clip controls travel in the ARA archive, not here.
#include "processor/PluginProcessor.h"

void VornProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    if (const auto xml = state.createXml())
        copyXmlToBinary(*xml, destData);
}

void VornProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    // Malformed blocks are ignored: the instance keeps what it had.
    const auto xml = getXmlFromBinary(data, sizeInBytes);
    if (xml == nullptr || !xml->hasTagName(state.getType().toString()))
        return;
    state.copyPropertiesFrom(juce::ValueTree::fromXml(*xml), nullptr);
}
