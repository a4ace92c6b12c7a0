#pragma once

#include <optional>
#include <string_view>

namespace family
{

// A number written as text by someone else: a settings file, a saved state, the command line.
// Decimal with an optional sign, fraction and exponent, and nothing around it but white space;
// read the same in every locale. Any number of digits is safe (the framework's own reader
// overflows on a long exponent). Empty when the text is not such a number, says "inf" or "nan",
// or lies beyond the range of a double. Any thread.
std::optional<double> parseNumber(std::string_view text);

// A yes-or-no setting written as text: true when it reads as a non-zero number or says "true"
// or "yes" (as the framework writes and reads them), false for anything else.
bool parseFlag(std::string_view text);

} // namespace family
