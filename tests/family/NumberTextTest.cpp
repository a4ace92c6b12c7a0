/*
 * Checks how text becomes numbers and flags: tables of strings go through family::parseNumber and
 * family::parseFlag, and each result is compared with the one beside it. Text that is not wholly a
 * decimal number, or is too large for a double, must give std::nullopt. One test swaps the global
 * locale for a moment and puts it back.
 */
#include "family/NumberText.h"

#include <gtest/gtest.h>

#include <locale>
#include <optional>
#include <string>

namespace
{

TEST(NumberText, ReadsDecimalNumbersAndNothingElse)
{
    const std::string manyDigits = "1" + std::string(400, '0');
    // Values are compared exactly. In the long row the 1 stands 2001 places after the point, so
    // 1e-2001 times 1e2000 gives 0.1; a parser that turned the digits into a double first would
    // get zero.
    const std::vector<std::pair<std::string, std::optional<double>>> rows{
        {"-45", -45.0},
        {" -44.9\n", -44.9},
        {"+5", 5.0},
        {".5", 0.5},
        {"1E+3", 1000.0},
        {"2e-3", 0.002},
        {"0." + std::string(2000, '0') + "1e2000", 0.1}, // any number of digits
        {"9999999999999999999999e9999999999", std::nullopt},
        {"-1e9999999999", std::nullopt},
        {manyDigits, std::nullopt},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
        {"-infinity", std::nullopt},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"12 ms", std::nullopt},
        {"1,5", std::nullopt},
        {"0x10", std::nullopt},
        {"1e", std::nullopt},
        {"--5", std::nullopt},
    };
    for (const auto& [text, expected] : rows)
        EXPECT_EQ(family::parseNumber(text), expected) << text.substr(0, 40);
}

// A host may set any locale for the whole process; the files are written with a point.
TEST(NumberText, ReadsAPointWhateverTheProcesssLocale)
{
    struct Comma : std::numpunct<char>
    {
        char do_decimal_point() const override { return ','; }
    };
    // The new locale takes ownership of the Comma facet, so nothing deletes it here.
    const auto previous = std::locale::global(std::locale(std::locale::classic(), new Comma));
    const auto value = family::parseNumber("0.5");
    std::locale::global(previous);
    EXPECT_EQ(value, 0.5);
}

TEST(NumberText, FlagsAreNonZeroNumbersOrTrueOrYes)
{
    const std::vector<std::pair<std::string, bool>> rows{
        {"1", true},    {"0", false},     {"2", true},   {"-2147483648", true},
        {"0.0", false}, {" true ", true}, {"Yes", true}, {"false", false},
        {"no", false},  {"abc", false},   {"", false},   {"1e9999999999", false},
    };
    for (const auto& [text, expected] : rows)
        EXPECT_EQ(family::parseFlag(text), expected) << text;
}

} // namespace
