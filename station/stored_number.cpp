#include "stored_number.h"

#include <charconv>
#include <cmath>
#include <string>

#include "format_fixed.h"

namespace {

constexpr int kDecimals = 4;

// "1.5e+10" becomes "1.5E10", "1.5e-05" becomes "1.5E-5".
std::string CompactExponent(std::string text)
{
    const std::size_t e = text.find('e');
    std::string mantissa = text.substr(0, e);
    const bool negative = text[e + 1] == '-';
    std::size_t digits = e + 2;
    while (digits + 1 < text.size() && text[digits] == '0')
        ++digits;
    return mantissa + (negative ? "E-" : "E") + text.substr(digits);
}

} // namespace

StoredNumber StoredNumberText(double value, int width)
{
    // Out of range of any real position, but what was read must read back.
    if (std::isinf(value))
        return value < 0 ? "-1E999" : "1E999";
    const std::string fixed = FormatFixed(value, width, kDecimals);
    const std::size_t point = fixed.find('.');
    if (point == std::string::npos || point <= StoredNumber::capacity || !std::isfinite(value))
        return fixed;
    for (int precision = static_cast<int>(StoredNumber::capacity); precision >= 0; --precision) {
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, precision);
        const std::string text = CompactExponent(std::string(buffer, result.ptr));
        if (text.size() <= StoredNumber::capacity)
            return text;
    }
    return fixed; // not reached: with no decimals the longest is "-2E308"
}
