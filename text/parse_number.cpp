/*
 * Reads decimal reals and 32-bit decimal or hexadecimal integers from whole texts, giving the
 * 1-based position where the text stops fitting. ParseReal checks the form by hand and collects
 * every digit it passes. It then converts the checked text, or on failure the collected digits,
 * through ConvertReal, which uses std::from_chars and asks IsTiny which way an out-of-range value
 * lies. ParseInteger builds a 64-bit magnitude and stops at the first digit that would pass its
 * limit.
 */
#include "parse_number.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

#include "hex_digit.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int Position(std::size_t index) { return static_cast<int>(index) + 1; }

// Reads past the leading blanks (the blank character only).
std::size_t SkipBlanks(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    return i;
}

// Which side an out-of-range number lies on: the decimal place of its first
// non-zero digit, plus its exponent. Tells a huge value from a tiny one
// whatever the sign of the exponent ("0.000...1" is tiny, "1000...e-5" huge).
bool IsTiny(std::string_view number)
{
    const std::size_t e = number.find_first_of("eE");
    const std::string_view mantissa = number.substr(0, e);
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t first = mantissa.find_first_of("123456789");
    // No non-zero digit means the value is zero, which counts as tiny.
    if (first == std::string_view::npos)
        return true;
    // Power of ten of the first non-zero digit: in "0.0004" the point is at 1 and the digit at 5,
    // giving -4; "250" has no point, so point is its size 3 and the digit at 0 gives 2.
    long long place = first < point ? static_cast<long long>(point - first) - 1
                                    : -static_cast<long long>(first - point);
    if (e != std::string_view::npos) {
        std::string_view exponent = number.substr(e + 1);
        const bool negative = !exponent.empty() && exponent.front() == '-';
        if (!exponent.empty() && (exponent.front() == '-' || exponent.front() == '+'))
            exponent.remove_prefix(1);
        long long value = 0;
        for (const char c : exponent)
            value = std::min(value * 10 + (c - '0'), 1'000'000'000'000LL); // saturates
        place += negative ? -value : value;
    }
    // "0.01e-320" gives -2 and then -322, so it becomes zero rather than infinity.
    return place < 0;
}

// Converts an already validated number text, independent of the C locale.
double ConvertReal(std::string_view number)
{
    bool negative = false;
    // The sign comes off because std::from_chars does not accept a leading '+'; it goes back on
    // after the range check, so a negative overflow gives minus infinity.
    if (!number.empty() && (number.front() == '+' || number.front() == '-')) {
        negative = number.front() == '-';
        number.remove_prefix(1);
    }
    double value = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    (void)end;
    // On out of range std::from_chars leaves value untouched, so the side is worked out from the
    // text.
    if (ec == std::errc::result_out_of_range) {
        // Too large gives infinity, too small gives zero.
        value = IsTiny(number) ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return negative ? -value : value;
}

} // namespace

ParseResult<double> ParseReal(std::string_view text)
{
    std::size_t i = SkipBlanks(text);
    const std::size_t start = i;
    // The failure value: every digit read, as one whole number, converted
    // once at the end so that long runs of digits round correctly.
    std::string digitsSoFar;
    // "12.5e3x" collects "1253", exponent digits included, and stops at the 'x' at index 6, so the
    // result is 1253 at position 7.
    auto fail = [&](std::size_t at) {
        return ParseResult<double>{digitsSoFar.empty() ? 0.0 : ConvertReal(digitsSoFar), Position(at)};
    };
    auto readDigits = [&]() {
        std::size_t n = 0;
        while (i < text.size() && IsDigit(text[i])) {
            digitsSoFar += text[i];
            ++i;
            ++n;
        }
        return n;
    };

    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    std::size_t mantissaDigits = readDigits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissaDigits += readDigits();
    }
    // A point needs digits on one side at least: ".5" and "5." pass, while "." alone fails one
    // past its end, at position 2.
    if (mantissaDigits == 0)
        return fail(i);
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (readDigits() == 0)
            return fail(i);
    }
    // Anything after the number, trailing blanks included, fails at that character.
    if (i < text.size())
        return fail(i);
    return {ConvertReal(text.substr(start)), 0};
}

ParseResult<std::int32_t> ParseInteger(std::string_view text)
{
    std::size_t i = SkipBlanks(text);
    std::uint64_t magnitude = 0;
    auto result = [&](std::size_t at) {
        return ParseResult<std::int32_t>{static_cast<std::int32_t>(magnitude), Position(at)};
    };

    bool hex = false;
    // A single "$", "x" or "X", or a two-character "0x" or "0X", selects hexadecimal, which takes
    // no sign; "-$1" goes the decimal way and fails at the '$'.
    if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        hex = true;
        i += 1;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }

    if (hex) {
        // Eight hexadecimal digits fill 32 bits; $FFFFFFFF is -1.
        constexpr std::uint64_t kLimit = 0xFFFFFFFFu;
        std::size_t n = 0;
        for (; i < text.size() && HexDigit(text[i]) >= 0; ++i, ++n) {
            const std::uint64_t next = magnitude * 16 + static_cast<std::uint64_t>(HexDigit(text[i]));
            // A digit that would pass 32 bits fails at its own position, with the digits before it
            // as the value.
            if (next > kLimit)
                return result(i);
            magnitude = next;
        }
        // No digit after the prefix, as in "0x", fails one past the end, at position 3.
        if (n == 0 || i < text.size())
            return result(i);
        return {static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitude)), 0};
    }

    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // The negative limit is one larger so that "-2147483648" reaches the lowest int32;
    // "2147483648" fails at its last digit, position 10, with 214748364.
    const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
    std::size_t n = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i, ++n) {
        const std::uint64_t next = magnitude * 10 + static_cast<std::uint64_t>(text[i] - '0');
        if (next > limit)
            return result(i);
        magnitude = next;
    }
    if (n == 0 || i < text.size())
        return result(i);
    const auto value = static_cast<std::int64_t>(magnitude);
    return {static_cast<std::int32_t>(negative ? -value : value), 0};
}
