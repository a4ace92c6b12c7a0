#include "family/XmlText.h"

#include <juce_core/juce_core.h>

namespace family
{

namespace
{

bool hasUnclosedHexReference(const juce::String& text)
{
    for (auto at = text.indexOfIgnoreCase("&#x"); at >= 0;
         at = text.indexOfIgnoreCase(at + 1, "&#x"))
    {
        auto next = text.getCharPointer() + (at + 3);
        while (juce::CharacterFunctions::getHexDigitValue(*next) >= 0)
            ++next;
        if (*next != ';')
            return true;
    }
    return false;
}

} // namespace

bool isSafeXmlText(const char* bytes, size_t size, bool startsTheDocument)
{
    if (!juce::CharPointer_UTF8::isValidString(bytes, static_cast<int>(size)))
        return false;
    const auto decoded = juce::String::fromUTF8(bytes, static_cast<int>(size));
    return decoded.indexOf(startsTheDocument ? 1 : 0, "<?") < 0 &&
           !hasUnclosedHexReference(decoded);
}

} // namespace family
