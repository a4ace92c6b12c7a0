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

// Whether the size a binary value states ("size.data", the framework's own form) fits the data
// after it. The framework allocates that size before it reads the data, and reads the size with
// a reader that overflows on long digits and takes a minus sign: a damaged block asked it for
// every byte there is.
bool statedSizeFits(juce::String::CharPointerType size, int dataCharacters)
{
    size = size.findEndOfWhitespace();
    const auto negative = *size == '-';
    if (negative || *size == '+')
        ++size;
    double stated = 0;
    for (; size.isDigit(); ++size)
        stated = stated * 10 + (*size - '0');
    if (negative)
        return stated == 0;
    return stated * 8 <= dataCharacters * 6.0; // six bits per character
}

// Whether every binary attribute ("base64:name") of the element and of those inside it fits its
// data: the framework reads them all when it makes the tree.
bool binaryValuesFitTheirData(const juce::XmlElement& element)
{
    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        if (!element.getAttributeName(i).startsWith("base64:"))
            continue;
        const auto value = element.getAttributeValue(i);
        const auto dot = value.indexOfChar('.');
        if (dot >= 0 && !statedSizeFits(value.getCharPointer(), value.length() - dot - 1))
            return false;
    }
    for (const auto* child : element.getChildIterator())
        if (!binaryValuesFitTheirData(*child))
            return false;
    return true;
}

// The tree as the block describes it, each name once, as the framework's own lookup finds it,
// and without empty binary values, which carry nothing. The framework reads every attribute into
// the tree as it comes, a name twice included, and an attribute written "base64:..." as binary
// data; setting a name twice compared two empty ones through a null pointer.
juce::ValueTree withEachNameOnce(const juce::ValueTree& read)
{
    juce::ValueTree tree(read.getType());
    for (int i = 0; i < read.getNumProperties(); ++i)
    {
        const auto name = read.getPropertyName(i);
        const auto& value = read[name];
        const auto* block = value.getBinaryData();
        if (!tree.hasProperty(name) && (block == nullptr || !block->isEmpty()))
            tree.setProperty(name, value, nullptr);
    }
    return tree;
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
    if (xml == nullptr || !xml->hasTagName(state.getType().toString()) ||
        !binaryValuesFitTheirData(*xml))
        return;
    auto restored = withEachNameOnce(juce::ValueTree::fromXml(*xml));
    if (restored.hasProperty(bypassAttribute))
    {
        const auto bypassed = static_cast<bool>(restored[bypassAttribute]);
        if (isBypassed() != bypassed)
            bypass->setValueNotifyingHost(bypassed ? 1.0f : 0.0f);
        restored.removeProperty(bypassAttribute, nullptr);
    }
    state.copyPropertiesFrom(restored, nullptr);
}
