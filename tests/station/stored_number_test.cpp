#include "stored_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "parse_number.h"

namespace {

// What a number is stored as, and what that text reads back as.
TEST(StoredNumber, FitsTenCharactersAndReadsBack)
{
    const struct {
        double value;
        int width;
        std::string text;
        double readBack;
    } cases[] = {
        {46, 4, "46.0000", 46},
        {650, 4, "650.0000", 650},
        {0.7, 2, "0.7000", 0.7},
        {-0.00001, 2, "-0.0000", 0},
        {46.123456789, 4, "46.1235", 46.1235},
        {123456.5, 4, "123456.500", 123456.5},
        {-12345.25, 4, "-12345.250", -12345.25},
        // Up to ten characters before the point only decimals are lost.
        {123456789.5, 4, "123456789.", 123456789},
        {1234567890.5, 4, "1234567890", 1234567890},
        {-123456789.5, 4, "-123456789", -123456789},
        // Beyond that the cut would read back as a number ten times smaller.
        {12345678901.5, 4, "1.23457E10", 1.23457e10},
        {-12345678901.5, 4, "-1.2346E10", -1.2346e10},
        {99999999999.9, 2, "1.00000E11", 1e11},
        {1e100, 4, "1.0000E100", 1e100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StoredNumberText(c.value, c.width), c.text);
        const ParseResult<double> parsed = ParseReal(c.text);
        EXPECT_EQ(parsed.errorPos, 0);
        EXPECT_DOUBLE_EQ(parsed.value, c.readBack);
    }
}

TEST(StoredNumber, InfinityReadsBackAsItself)
{
    // Found by fuzzing: 1e999 reads as infinity, was written as INF, and the
    // next start reported an error and used 0.
    for (const double value : {HUGE_VAL, -HUGE_VAL}) {
        const ParseResult<double> parsed = ParseReal(StoredNumberText(value, 4));
        EXPECT_EQ(parsed.errorPos, 0);
        EXPECT_EQ(parsed.value, value);
    }
}

} // namespace
