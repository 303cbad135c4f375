/*
 * Checks two readers of receiver answer text. JsonNumber must give the nearest double to a JSON
 * number, or nothing. ValidUtf8 must accept only well-formed UTF-8. Both tests are table-driven,
 * with each row named by its case.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <string>

#include "json_number.h"
#include "utf8_text.h"

namespace {

struct NumberCase {
    const char* name;
    std::string text;
    std::optional<double> number;
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.name; }

class JsonNumberTable : public ::testing::TestWithParam<NumberCase> {};

TEST_P(JsonNumberTable, ReadsTheTextToTheNearestDouble)
{
    const NumberCase& c = GetParam();
    const std::optional<double> number = JsonNumber(c.text);
    ASSERT_EQ(number.has_value(), c.number.has_value());
    if (c.number) {
        EXPECT_EQ(*number, *c.number);
        // EXPECT_EQ treats -0.0 and 0.0 as equal, so the sign is checked on its own.
        EXPECT_EQ(std::signbit(*number), std::signbit(*c.number));
    }
}

// 9007199254740993 is 2 to the 53rd plus one, halfway between two doubles, so the even neighbour,
// 2 to the 53rd, is expected. Below the smallest double the result is zero with the text's sign.
// Above the largest, with or without an exponent, there is no number, and any text after the
// number also gives none.
INSTANTIATE_TEST_SUITE_P(
    Texts, JsonNumberTable,
    ::testing::Values(
        NumberCase{"Plain", "46.5", 46.5},
        NumberCase{"Exponent", "-1.25E+2", -125.0},
        // 120 digits: the nearest double, not a neighbour of it.
        NumberCase{"LongFraction", "0." + std::string(119, '2'), 0.2222222222222222},
        NumberCase{"HalfwayRoundsToEven", "9007199254740993", 9007199254740992.0},
        NumberCase{"TooSmallIsZero", "1e-400", 0.0},
        NumberCase{"TooSmallKeepsItsSign", "-1e-400", -0.0},
        NumberCase{"ManyZerosAfterThePoint", "0." + std::string(400, '0') + "1", 0.0},
        NumberCase{"TooLarge", "9.99e308", std::nullopt},
        NumberCase{"TooLargeWithoutExponent", "1" + std::string(400, '0'), std::nullopt},
        NumberCase{"TrailingText", "46.5x", std::nullopt},
        NumberCase{"Empty", "", std::nullopt}),
    [](const auto& param) { return std::string(param.param.name); });

struct Utf8Case {
    const char* name;
    std::string text;
    bool valid;
};

void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.name; }

class Utf8Table : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Table, TellsWellFormedText)
{
    EXPECT_EQ(ValidUtf8(GetParam().text), GetParam().valid);
}

// Eight ASCII bytes first, so that the fault lies past the fast path's step.
const std::string kAscii = "{\"now\":1";

// Rows without kAscii put the fault in the very first bytes, and the others put it after eight
// ASCII bytes. Overlong forms, surrogates, code points past the highest one and a sequence cut at
// the end of the text are all refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, Utf8Table,
    ::testing::Values(
        Utf8Case{"Ascii", kAscii + "}", true},
        Utf8Case{"Empty", "", true},
        Utf8Case{"TwoToFourBytes", kAscii + "\xC3\xA4 \xE2\x82\xAC \xF0\x9F\x9B\xA9", true},
        Utf8Case{"HighestCodePoint", "\xF4\x8F\xBF\xBF", true},
        Utf8Case{"Latin1", kAscii + "SWR\xE9", false},
        Utf8Case{"StrayContinuation", kAscii + "\x80", false},
        Utf8Case{"CutShortAtTheEnd", kAscii + "\xE2\x82", false},
        Utf8Case{"Overlong", "\xC0\xAF", false},
        Utf8Case{"OverlongThreeBytes", "\xE0\x80\xAF", false},
        Utf8Case{"Surrogate", "\xED\xA0\x80", false},
        Utf8Case{"BeyondUnicode", "\xF4\x90\x80\x80", false},
        Utf8Case{"MissingContinuation", "\xE2\x28\xA1", false}),
    [](const auto& param) { return std::string(param.param.name); });

} // namespace
