#include "family/XmlText.h"

#include <juce_core/juce_core.h>

#include <cstring>

namespace family
{

namespace
{

// Whether the reference after an '&' is one the framework's writer uses: a named character of
// XML's own or a character's number, closed by ';'.
bool isPlainReference(juce::String::CharPointerType text)
{
    for (const auto* name : {"amp;", "lt;", "gt;", "quot;", "apos;"})
        if (text.compareUpTo(juce::CharPointer_ASCII(name), static_cast<int>(strlen(name))) == 0)
            return true;
    if (*text++ != '#')
        return false;
    const auto hexadecimal = *text == 'x' || *text == 'X';
    if (hexadecimal)
        ++text;
    auto digits = 0;
    for (; hexadecimal ? juce::CharacterFunctions::getHexDigitValue(*text) >= 0 : text.isDigit();
         ++text)
        ++digits;
    return digits > 0 && *text == ';';
}

bool hasOnlyPlainReferences(const juce::String& text)
{
    for (auto at = text.indexOfChar('&'); at >= 0; at = text.indexOfChar(at + 1, '&'))
        if (!isPlainReference(text.getCharPointer() + (at + 1)))
            return false;
    return true;
}

} // namespace

bool isSafeXmlText(const char* bytes, size_t size, bool startsTheDocument)
{
    if (!juce::CharPointer_UTF8::isValidString(bytes, static_cast<int>(size)))
        return false;
    const auto decoded = juce::String::fromUTF8(bytes, static_cast<int>(size));
    return decoded.indexOf(startsTheDocument ? 1 : 0, "<?") < 0 && hasOnlyPlainReferences(decoded);
}

} // namespace family
