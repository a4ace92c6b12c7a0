#include "family/XmlText.h"

#include <juce_core/juce_core.h>

#include <cstring>

namespace family
{

namespace
{

// Whether the text up to its end or first zero byte is UTF-8 in the shortest form of each
// character, as the framework writes it. The framework decodes an overlong form as the character
// it stands for, yet counts and copies it by its bytes: a name holding one came back from a save
// one letter shorter.
bool isShortestFormUtf8(const unsigned char* bytes, size_t size)
{
    for (size_t i = 0; i < size && bytes[i] != 0;)
    {
        const auto lead = bytes[i];
        if (lead < 0x80)
        {
            ++i;
            continue;
        }
        size_t length = 0;
        unsigned char low = 0x80, high = 0xbf; // the second byte's range
        if (lead >= 0xc2 && lead <= 0xdf)
            length = 2;
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            length = 3;
            low = lead == 0xe0 ? 0xa0 : low;
            high = lead == 0xed ? 0x9f : high; // no surrogates
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            length = 4;
            low = lead == 0xf0 ? 0x90 : low;
            high = lead == 0xf4 ? 0x8f : high; // nothing past U+10FFFF
        }
        else
            return false;
        if (size - i < length || bytes[i + 1] < low || bytes[i + 1] > high)
            return false;
        for (size_t k = 2; k < length; ++k)
            if (bytes[i + k] < 0x80 || bytes[i + k] > 0xbf)
                return false;
        i += length;
    }
    return true;
}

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

// One pass: finding each '&' by its index would walk the text from its start every time.
bool hasOnlyPlainReferences(const juce::String& text)
{
    for (auto p = text.getCharPointer(); !p.isEmpty();)
        if (p.getAndAdvance() == '&' && !isPlainReference(p))
            return false;
    return true;
}

} // namespace

bool isSafeXmlText(const char* bytes, size_t size, bool startsTheDocument)
{
    if (!isShortestFormUtf8(reinterpret_cast<const unsigned char*>(bytes), size))
        return false;
    const auto decoded = juce::String::fromUTF8(bytes, static_cast<int>(size));
    return decoded.indexOf(startsTheDocument ? 1 : 0, "<?") < 0 && hasOnlyPlainReferences(decoded);
}

} // namespace family
