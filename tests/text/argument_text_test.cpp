/*
 * Tests the two argument encoders with parameterised tables and a random property test.
 * ArgumentText keeps well-formed UTF-8 sequences and writes every other byte as a percent sign
 * with two upper-case hex digits. It escapes overlong forms, surrogates and code points above the
 * Unicode range too. AsciiArgumentText passes only ASCII bytes other than zero and escapes all the
 * rest. A percent sign already in the input stays as it is in both, as the Ascii rows show.
 */
#include "argument_text.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <random>
#include <string>

namespace {

struct ArgumentCase {
    const char* name;
    std::string bytes;
    std::string text;
};

// GoogleTest calls this to print a parameter, so a failure shows the case's name rather than raw
// bytes that may hold zeros or high bytes.
void PrintTo(const ArgumentCase& c, std::ostream* os) { *os << c.name; }

class ArgumentTextTable : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(ArgumentTextTable, KeepsUtf8AndEncodesTheRest)
{
    EXPECT_EQ(ArgumentText(GetParam().bytes), GetParam().text);
}

// CutAtTheEnd and CutThenValid show that each byte of a sequence cut short is escaped, and that
// reading starts again at the next byte, so a valid sequence right after it is kept. The last
// argument makes each row's name the test's suffix, so names must stay unique identifiers.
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

class AsciiArgumentTextTable : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(AsciiArgumentTextTable, EncodesEveryByteBeyondAscii)
{
    EXPECT_EQ(AsciiArgumentText(GetParam().bytes), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, AsciiArgumentTextTable,
    ::testing::Values(
        ArgumentCase{"Empty", "", ""},
        ArgumentCase{"AsciiAsItIs", "http://h/a?b=1&c=%20 \"x\"\t\x7F", "http://h/a?b=1&c=%20 \"x\"\t\x7F"},
        ArgumentCase{"FullwidthQuotationMark", "a\xEF\xBC\x82" "b", "a%EF%BC%82b"},
        ArgumentCase{"Utf8", "\xC3\xA9\xF0\x9F\x9B\xA9", "%C3%A9%F0%9F%9B%A9"},
        ArgumentCase{"NotUtf8", "caf\xE9\xFF", "caf%E9%FF"},
        ArgumentCase{"ZeroByte", std::string("a\0b", 3), "a%00b"}),
    [](const auto& param) { return std::string(param.param.name); });

// Whatever the bytes: ASCII without a zero, each other byte as three
// characters, the ASCII ones where they were.
TEST(AsciiArgumentText, AnyInputGivesPlainAscii)
{
    // The fixed seed makes the 5000 rounds the same on every run, so a failure repeats.
    std::mt19937 random(20);
    std::uniform_int_distribution<int> length(0, 80);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 5000; ++round) {
        std::string bytes(static_cast<std::size_t>(length(random)), '\0');
        for (char& c : bytes)
            c = static_cast<char>(byte(random));
        const std::string text = AsciiArgumentText(bytes);
        std::size_t at = 0;
        // `at` walks the output alongside the input: each input byte must appear either as itself
        // or as its three-character escape, in the same order.
        for (const char c : bytes) {
            const auto b = static_cast<unsigned char>(c);
            ASSERT_LT(at, text.size());
            if (b == 0 || b >= 0x80) {
                // For example, byte 0xE9 has high nibble 14 and low nibble 9, giving "%E9".
                static constexpr char kHex[] = "0123456789ABCDEF";
                const std::string escape{'%', kHex[b >> 4], kHex[b & 15]};
                ASSERT_EQ(text.substr(at, 3), escape);
                at += 3;
            } else {
                ASSERT_EQ(text[at], c);
                ++at;
            }
        }
        // The walk must use up the whole output, so the encoder added nothing beyond the bytes it
        // was given.
        ASSERT_EQ(at, text.size());
        // Plain char may be signed, so c > 0 rules out zero and also any byte from 0x80 up read as
        // negative.
        for (const char c : text)
            ASSERT_TRUE(c > 0 && static_cast<unsigned char>(c) < 0x80);
    }
}

} // namespace
