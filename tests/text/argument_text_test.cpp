#include "argument_text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct ArgumentCase {
    const char* name;
    std::string bytes;
    std::string text;
};

void PrintTo(const ArgumentCase& c, std::ostream* os) { *os << c.name; }

class ArgumentTextTable : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(ArgumentTextTable, KeepsUtf8AndEncodesTheRest)
{
    EXPECT_EQ(ArgumentText(GetParam().bytes), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, ArgumentTextTable,
    ::testing::Values(
        ArgumentCase{"Empty", "", ""},
        ArgumentCase{"Ascii", "http://h/a?b=1&c=%20", "http://h/a?b=1&c=%20"},
        ArgumentCase{"Latin1Byte", "caf\xE9", "caf%E9"},
        ArgumentCase{"Utf8TwoThreeFour", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x9B\xA9", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x9B\xA9"},
        ArgumentCase{"HighestCodePoint", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        ArgumentCase{"ZeroByte", std::string("a\0b", 3), "a%00b"},
        ArgumentCase{"LoneContinuation", "\x80x", "%80x"},
        ArgumentCase{"Overlong", "\xC0\xAF\xE0\x80\xAF", "%C0%AF%E0%80%AF"},
        ArgumentCase{"Surrogate", "\xED\xA0\x80", "%ED%A0%80"},
        ArgumentCase{"AboveUnicode", "\xF4\x90\x80\x80\xF5", "%F4%90%80%80%F5"},
        ArgumentCase{"CutAtTheEnd", "ok\xE2\x82", "ok%E2%82"},
        ArgumentCase{"CutThenValid", "\xE2\x82\xC3\xA9", "%E2%82\xC3\xA9"}),
    [](const auto& param) { return std::string(param.param.name); });

} // namespace
