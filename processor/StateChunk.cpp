// The instance's state block that the host saves with the project: the `state` tree as XML in
// the framework's binary wrapping. Clip controls travel in the ARA archive, not here.
#include "processor/PluginProcessor.h"

#include "family/XmlText.h"

namespace
{

// Whether the framework's parser can take the text it finds in a block: after the magic number
// and the length field, as many bytes as that field says and the block holds.
bool isSafeToParse(const void* data, int sizeInBytes)
{
    if (sizeInBytes <= 8)
        return true; // too short for the framework to parse at all
    const auto* bytes = static_cast<const char*>(data);
    const auto length = static_cast<int>(juce::ByteOrder::littleEndianInt(bytes + 4));
    const auto size = juce::jmin(sizeInBytes - 8, length);
    if (size <= 0)
        return true;
    return family::isSafeXmlText(bytes + 8, static_cast<size_t>(size), true);
}

// The host owns the bypass, yet some hosts set it before restoring the block and then read it back
// from the plug-in (Ardour's VST3 hosting does): the block carries it. Blocks saved before it did
// leave the host's value alone.
constexpr auto bypassAttribute = "bypass";

} // namespace

void VornProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    if (const auto xml = state.createXml())
    {
        xml->setAttribute(bypassAttribute, isBypassed() ? 1 : 0);
        copyXmlToBinary(*xml, destData);
    }
}

void VornProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    // Malformed blocks are ignored: the instance keeps what it had.
    if (!isSafeToParse(data, sizeInBytes))
        return;
    const auto xml = getXmlFromBinary(data, sizeInBytes);
    if (xml == nullptr || !xml->hasTagName(state.getType().toString()))
        return;
    auto restored = juce::ValueTree::fromXml(*xml);
    if (restored.hasProperty(bypassAttribute))
    {
        const auto bypassed = static_cast<bool>(restored[bypassAttribute]);
        if (isBypassed() != bypassed)
            bypass->setValueNotifyingHost(bypassed ? 1.0f : 0.0f);
        restored.removeProperty(bypassAttribute, nullptr);
    }
    // The framework reads an attribute written "base64:..." as binary data and, where a name
    // comes twice, compares two empty ones through a null pointer. An empty one carries nothing.
    for (int i = restored.getNumProperties(); --i >= 0;)
    {
        const auto name = restored.getPropertyName(i);
        if (const auto* block = restored[name].getBinaryData();
            block != nullptr && block->isEmpty())
            restored.removeProperty(name, nullptr);
    }
    state.copyPropertiesFrom(restored, nullptr);
}
