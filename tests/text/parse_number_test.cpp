/*
 * Tests ParseReal and ParseInteger through tables of text, expected value and error position, plus
 * targeted range cases. An error position of 0 means the text was accepted. Otherwise it is the
 * 1-based place of the offending character, or one past the end when the text stops too soon.
 * Leading blanks are skipped, but a leading tab is not, and trailing blanks are rejected. On
 * failure the value still holds a number built from the digits read so far.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <ostream>
#include <string>

#include "parse_number.h"
#include "printable.h"

namespace {

struct RealCase {
    std::string text;
    double value;
    int errorPos;
};

// GoogleTest prints a failing parameter through this; the text goes through Printable before it is
// quoted.
std::ostream& operator<<(std::ostream& os, const RealCase& c) { return os << '"' << Printable(c.text) << '"'; }

class ParseRealTable : public ::testing::TestWithParam<RealCase> {};

TEST_P(ParseRealTable, Reads)
{
    const auto& c = GetParam();
    const auto r = ParseReal(c.text);
    EXPECT_EQ(r.errorPos, c.errorPos) << '"' << c.text << '"';
    // EXPECT_DOUBLE_EQ allows a few units in the last place, so accepted values need not be
    // bit-exact.
    EXPECT_DOUBLE_EQ(r.value, c.value) << '"' << c.text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Accepted, ParseRealTable,
    ::testing::Values(RealCase{"46.0", 46.0, 0}, RealCase{"  -3.5", -3.5, 0}, RealCase{"+2", 2.0, 0},
                      RealCase{"1e3", 1000.0, 0}, RealCase{"1.5E-2", 0.015, 0}, RealCase{"2e+1", 20.0, 0},
                      RealCase{".5", 0.5, 0}, RealCase{"5.", 5.0, 0}, RealCase{"-0.0000", 0.0, 0},
                      RealCase{"46.1234567", 46.1234567, 0}, RealCase{"123456.500", 123456.5, 0}));

// Traced examples: in "12.5x" the x is the fifth character, and the digits 1, 2, 5 give 125 with
// the point dropped. In "-3x" the sign is dropped, giving 3. In "1.5e2x" the exponent's digit is
// appended as well, giving 152.
INSTANTIATE_TEST_SUITE_P(
    Rejected, ParseRealTable,
    ::testing::Values(
        // The failure value is every digit read so far, as one whole number.
        RealCase{"12.5x", 125.0, 5}, RealCase{"-3x", 3.0, 3}, RealCase{"46,5", 46.0, 3},
        RealCase{"", 0.0, 1}, RealCase{"-", 0.0, 2}, RealCase{"null", 0.0, 1}, RealCase{"   ", 0.0, 4},
        RealCase{"1e", 1.0, 3}, RealCase{"1e+", 1.0, 4}, RealCase{"1.5e2x", 152.0, 6},
        RealCase{"1 ", 1.0, 2}, RealCase{" 1 2", 1.0, 3}, RealCase{".", 0.0, 2}, RealCase{"+-1", 0.0, 2},
        RealCase{"\t1", 0.0, 1}, RealCase{"1,5", 1.0, 2}, RealCase{"--- ", 0.0, 2}));

// Both locale names are tried because a machine may have either, and GTEST_SKIP returns from the
// test when neither exists. An EXPECT failure does not return, so the reset to "C" still runs and
// later tests read numbers as before.
TEST(ParseReal, IgnoresTheLocale)
{
    // Qt sets the process locale from the environment; "." must stay the point.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "de_DE"))
        GTEST_SKIP() << "no German locale on this machine";
    EXPECT_DOUBLE_EQ(ParseReal("46.5").value, 46.5);
    std::setlocale(LC_ALL, "C");
}

// Beyond the double range the result is an infinity carrying the text's sign; below it, zero.
// Error positions are not checked here.
TEST(ParseReal, OutOfRangeExponents)
{
    EXPECT_TRUE(std::isinf(ParseReal("1e999").value));
    EXPECT_EQ(ParseReal("-1e999").value, -HUGE_VAL);
    EXPECT_EQ(ParseReal("1e-999").value, 0.0);
}

TEST(ParseReal, OutOfRangeDecidedByMagnitudeNotExponentSign)
{
    // Found by fuzzing: a tiny number without an exponent read as infinity,
    // a huge one with a negative exponent as zero.
    EXPECT_EQ(ParseReal("0." + std::string(400, '0') + "1").value, 0.0);
    EXPECT_EQ(ParseReal("-0." + std::string(400, '0') + "1e+2").value, 0.0);
    EXPECT_TRUE(std::isinf(ParseReal("1" + std::string(500, '0') + "e-10").value));
    // One followed by 500 zeros is 1e500, and scaling by 1e-300 gives 1e200, which must equal the
    // literal exactly.
    EXPECT_EQ(ParseReal("1" + std::string(500, '0') + "e-300").value, 1e200);
}

TEST(ParseReal, LongFailureValueRoundsCorrectly)
{
    // Adding digit by digit in doubles drifted off the nearest value.
    EXPECT_EQ(ParseReal("123456789012345678901234567890x").value, 123456789012345678901234567890.0);
    // Four hundred nines exceed the double range, so even the failure value overflows to infinity.
    EXPECT_TRUE(std::isinf(ParseReal(std::string(400, '9') + "x").value));
}

struct IntCase {
    std::string text;
    std::int32_t value;
    int errorPos;
};

std::ostream& operator<<(std::ostream& os, const IntCase& c) { return os << '"' << Printable(c.text) << '"'; }

class ParseIntegerTable : public ::testing::TestWithParam<IntCase> {};

TEST_P(ParseIntegerTable, Reads)
{
    const auto& c = GetParam();
    const auto r = ParseInteger(c.text);
    EXPECT_EQ(r.errorPos, c.errorPos) << '"' << c.text << '"';
    EXPECT_EQ(r.value, c.value) << '"' << c.text << '"';
}

// Hex may start with $, 0x, 0X or x. "$FFFFFFFF" reads as -1, so hex digits fill all 32 bits as
// two's complement, while decimal text is checked against the int32 range.
INSTANTIATE_TEST_SUITE_P(
    Accepted, ParseIntegerTable,
    ::testing::Values(IntCase{"3", 3, 0}, IntCase{" 2", 2, 0}, IntCase{"+2", 2, 0}, IntCase{"-1", -1, 0},
                      IntCase{"$1F", 31, 0}, IntCase{"0x1f", 31, 0}, IntCase{"x1F", 31, 0},
                      IntCase{"0X1F", 31, 0}, IntCase{"  $10", 16, 0}, IntCase{"007", 7, 0},
                      IntCase{"2147483647", 2147483647, 0}, IntCase{"-2147483648", INT32_MIN, 0},
                      IntCase{"$7FFFFFFF", 2147483647, 0}, IntCase{"$FFFFFFFF", -1, 0}));

// "-$1" is rejected at position 2, so a sign cannot come before a hex prefix. In "$123456789"
// position 10 is the ninth hex digit, which would need more than 32 bits, so the value keeps the
// first eight.
INSTANTIATE_TEST_SUITE_P(
    Rejected, ParseIntegerTable,
    ::testing::Values(IntCase{"", 0, 1}, IntCase{"-", 0, 2}, IntCase{"q", 0, 1}, IntCase{"12x", 12, 3},
                      IntCase{"-12x", 12, 4}, IntCase{"1.5", 1, 2}, IntCase{"2 ", 2, 2},
                      IntCase{"$", 0, 2}, IntCase{"0x", 0, 3}, IntCase{"$1G", 1, 3}, IntCase{"-$1", 0, 2},
                      // Out of 32 bits: the digits before the one that overflows.
                      IntCase{"2147483648", 214748364, 10}, IntCase{"-2147483649", 214748364, 11},
                      IntCase{"99999999999", 999999999, 10}, IntCase{"$123456789", 0x12345678, 10}));

} // namespace
