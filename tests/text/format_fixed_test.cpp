#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

#include "format_fixed.h"
#include "parse_number.h"

namespace {

struct FixedCase {
    double value;
    int width;
    int decimals;
    const char* expected;
};

std::ostream& operator<<(std::ostream& os, const FixedCase& c)
{
    return os << c.value << " w" << c.width << " d" << c.decimals;
}

class FormatFixedTable : public ::testing::TestWithParam<FixedCase> {};

TEST_P(FormatFixedTable, Formats)
{
    const auto& c = GetParam();
    EXPECT_EQ(FormatFixed(c.value, c.width, c.decimals), c.expected)
        << "value " << c.value << " width " << c.width << " decimals " << c.decimals;
}

INSTANTIATE_TEST_SUITE_P(
    Rounding, FormatFixedTable,
    ::testing::Values(
        // Ties exact in binary round away from zero.
        FixedCase{0.125, 0, 2, "0.13"}, FixedCase{-0.125, 0, 2, "-0.13"},
        FixedCase{2.5, 0, 0, "3"}, FixedCase{-2.5, 0, 0, "-3"}, FixedCase{0.5, 0, 0, "1"},
        // 2.675 is stored just below the tie.
        FixedCase{2.675, 0, 2, "2.67"}, FixedCase{1.005, 0, 2, "1.00"},
        // 0.15 is 0.1499999999999999944...: 18 digits keep it below the tie.
        FixedCase{0.15, 0, 1, "0.1"}, FixedCase{0.35, 0, 1, "0.3"},
        // Carries run through all the digits.
        FixedCase{9.99995, 0, 4, "10.0000"}, FixedCase{99.96, 4, 1, "100.0"}, FixedCase{0.96, 0, 0, "1"},
        FixedCase{0.06, 0, 0, "0"}, FixedCase{0.0, 4, 4, "0.0000"}));

INSTANTIATE_TEST_SUITE_P(
    SignAndWidth, FormatFixedTable,
    ::testing::Values(
        // The minus sign follows the value, not the rounded digits.
        FixedCase{-0.00001, 0, 4, "-0.0000"}, FixedCase{-0.04, 4, 1, "-0.0"},
        FixedCase{-0.0, 4, 4, "0.0000"},
        // Blanks pad on the left; the width never cuts.
        FixedCase{7.6, 4, 1, " 7.6"}, FixedCase{5.2, 5, 1, "  5.2"}, FixedCase{0.0, 5, 1, "  0.0"},
        FixedCase{-1.853, 4, 1, "-1.9"}, FixedCase{12636.223, 5, 1, "12636.2"},
        FixedCase{46.0292, 4, 4, "46.0292"}, FixedCase{123456.5, 4, 4, "123456.5000"},
        FixedCase{3.0, 0, 0, "3"}, FixedCase{-3.0, 6, 0, "    -3"}));

INSTANTIATE_TEST_SUITE_P(
    Magnitudes, FormatFixedTable,
    ::testing::Values(
        FixedCase{1e20, 0, 1, "100000000000000000000.0"},
        FixedCase{123456789012345678901.0, 0, 0, "123456789012345684000"},
        FixedCase{1e-20, 0, 4, "0.0000"}, FixedCase{0.00005, 0, 4, "0.0001"},
        FixedCase{std::numeric_limits<double>::quiet_NaN(), 5, 1, "  NAN"},
        FixedCase{std::numeric_limits<double>::infinity(), 0, 1, "INF"},
        FixedCase{-std::numeric_limits<double>::infinity(), 0, 1, "-INF"}));

// Where the digits are worked out in integers (1e-3 up to 2^53) and at its
// edges, where the general path takes over.
INSTANTIATE_TEST_SUITE_P(
    IntegerPathEdges, FormatFixedTable,
    ::testing::Values(
        // An exact tie in the nineteenth digit goes to the even eighteenth.
        FixedCase{123456789.0009765625, 0, 10, "123456789.0009765620"},
        FixedCase{0.001, 0, 20, "0.00100000000000000002"},
        FixedCase{0.00099999999999999980, 0, 20, "0.00099999999999999980"},
        FixedCase{9007199254740991.0, 0, 1, "9007199254740991.0"},
        FixedCase{9007199254740992.0, 0, 1, "9007199254740992.0"},
        // Either side of a power of ten, where the first digit's place moves.
        FixedCase{999.99999999999989, 0, 13, "999.9999999999999"},
        FixedCase{999.99999999999989, 0, 12, "1000.000000000000"},
        FixedCase{1000.0000000000001, 0, 13, "1000.0000000000001"}));

TEST(FormatFixed, TakesEighteenSignificantDigitsBeforeRounding)
{
    // Digits beyond the eighteenth are zeros, not the binary expansion.
    EXPECT_EQ(FormatFixed(1.0 / 3.0, 0, 20), "0.33333333333333331500");
    EXPECT_EQ(FormatFixed(2.0 / 3.0, 0, 20), "0.66666666666666663000");
}

TEST(FormatFixed, ReadsBackToTheRoundedValue)
{
    for (double v : {0.0, 46.729166666, -0.125, 359.875, 12636.2231, -89.97916666, 1e-9, 650.0}) {
        for (int decimals : {0, 1, 4, 7}) {
            const auto text = FormatFixed(v, 0, decimals);
            const auto parsed = ParseReal(text);
            ASSERT_TRUE(parsed.ok()) << text;
            const double scale = std::pow(10.0, decimals);
            EXPECT_DOUBLE_EQ(parsed.value, std::round(v * scale) / scale) << text;
        }
    }
}

} // namespace
