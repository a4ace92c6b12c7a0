/*
 * Reads numbers and flags the same way whatever the process locale is. parseNumber() trims the
 * text, converts it and refuses leftovers. parseFlag() tries that first and compares words only
 * when it yields nothing.
 */
#include "family/NumberText.h"

#include <locale>
#include <sstream>
#include <string>

namespace family
{

namespace
{

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// Lowers only text, so word must be given in lower case.
bool equalsIgnoringCase(std::string_view text, std::string_view word)
{
    if (text.size() != word.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (std::tolower(text[i], std::locale::classic()) != word[i])
            return false;
    return true;
}

} // namespace

std::optional<double> parseNumber(std::string_view text)
{
    text = trimmed(text);
    if (text.empty())
        return std::nullopt;
    // The classic locale reads "." as the decimal point whatever the host set for the process.
    // A value beyond a double's range fails the stream.
    std::istringstream in{std::string(text)};
    in.imbue(std::locale::classic());
    double value = 0.0;
    in >> value;
    // "12 dB" fails here because characters remain. fail() must be tested before peek(): at the
    // end of the text peek() itself sets the fail bit, which would refuse a plain "12".
    if (in.fail() || in.peek() != std::char_traits<char>::eof())
        return std::nullopt;
    return value;
}

bool parseFlag(std::string_view text)
{
    // Tests that a number was read, not its value, so "0" returns false here.
    if (const auto number = parseNumber(text))
        return *number != 0.0;
    text = trimmed(text);
    return equalsIgnoringCase(text, "true") || equalsIgnoringCase(text, "yes");
}

} // namespace family
