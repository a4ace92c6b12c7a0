// The instance's state block that the host saves with the project: the `state` tree as XML in
// the framework's binary wrapping. Clip controls travel in the ARA archive, not here.
#include "processor/PluginProcessor.h"

namespace
{

// Whether the text that the framework parses out of a block (after the magic number and the
// length field, as many bytes as that field says and the block holds) is whole UTF-8. Its parser
// steps past the end of text that stops inside a letter, into memory that is not its own.
bool textIsUtf8(const void* data, int sizeInBytes)
{
    if (sizeInBytes <= 8)
        return true; // too short for the framework to parse at all
    const auto* bytes = static_cast<const char*>(data);
    const auto length = static_cast<int>(juce::ByteOrder::littleEndianInt(bytes + 4));
    return juce::CharPointer_UTF8::isValidString(bytes + 8, juce::jmin(sizeInBytes - 8, length));
}

} // namespace

void VornProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    if (const auto xml = state.createXml())
        copyXmlToBinary(*xml, destData);
}

void VornProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    // Malformed blocks are ignored: the instance keeps what it had.
    if (!textIsUtf8(data, sizeInBytes))
        return;
    const auto xml = getXmlFromBinary(data, sizeInBytes);
    if (xml == nullptr || !xml->hasTagName(state.getType().toString()))
        return;
    state.copyPropertiesFrom(juce::ValueTree::fromXml(*xml), nullptr);
}
