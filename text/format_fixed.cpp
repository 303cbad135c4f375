#include "format_fixed.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kSignificantDigits = 18;

// Digits of |value| rounded to `decimals` places, and how many of them stand
// before the point (which may be zero or negative for small magnitudes).
struct Digits {
    std::string digits;
    int pointPos = 0;
};

Digits RoundedDigits(double magnitude, int decimals)
{
    // Exactly 18 significant digits, correctly rounded, as "%.17e" writes
    // them; to_chars does it several times faster than printf, and the poll
    // formats three numbers per aircraft.
    char buf[64];
    *std::to_chars(buf, buf + sizeof buf - 1, magnitude, std::chars_format::scientific,
                   kSignificantDigits - 1)
         .ptr = '\0';
    Digits d;
    d.digits.push_back(buf[0]);
    d.digits.append(buf + 2, kSignificantDigits - 1);
    d.pointPos = std::atoi(std::strchr(buf, 'e') + 1) + 1;

    const int keep = d.pointPos + decimals;
    if (keep < 0) {
        // The first dropped digit is an implied zero: rounds down to nothing.
        d.digits.clear();
        return d;
    }
    if (keep >= kSignificantDigits) {
        d.digits.append(static_cast<std::size_t>(keep - kSignificantDigits), '0');
        return d;
    }
    const bool roundUp = d.digits[static_cast<std::size_t>(keep)] >= '5';
    d.digits.resize(static_cast<std::size_t>(keep));
    if (roundUp) {
        int i = keep - 1;
        while (i >= 0 && d.digits[static_cast<std::size_t>(i)] == '9')
            d.digits[static_cast<std::size_t>(i--)] = '0';
        if (i >= 0) {
            ++d.digits[static_cast<std::size_t>(i)];
        } else {
            d.digits.insert(d.digits.begin(), '1');
            ++d.pointPos;
        }
    }
    return d;
}

} // namespace

std::string FormatFixed(double value, int width, int decimals)
{
    if (decimals < 0)
        decimals = 0;

    std::string text;
    if (std::isnan(value)) {
        text = "NAN";
    } else if (std::isinf(value)) {
        text = value < 0 ? "-INF" : "INF";
    } else {
        // The sign follows the value, not the rounded digits: -0.00001 -> "-0.0000".
        if (value < 0)
            text.push_back('-');
        const Digits d = RoundedDigits(std::fabs(value), decimals);
        std::string fraction;
        if (d.digits.empty()) {
            text.push_back('0');
            fraction.assign(static_cast<std::size_t>(decimals), '0');
        } else if (d.pointPos > 0) {
            text.append(d.digits, 0, static_cast<std::size_t>(d.pointPos));
            fraction = d.digits.substr(static_cast<std::size_t>(d.pointPos));
        } else {
            text.push_back('0');
            fraction.assign(static_cast<std::size_t>(-d.pointPos), '0');
            fraction += d.digits;
        }
        if (decimals > 0) {
            text.push_back('.');
            text += fraction;
        }
    }
    if (width > 0 && text.size() < static_cast<std::size_t>(width))
        text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
    return text;
}
