#include "format_fixed.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

constexpr int kSignificantDigits = 18;

// |value| rounded to `decimals` places: its significant digits, how many
// of them stand before the point (zero or negative for small magnitudes),
// and how many zeros follow them where the places reach past 18 digits.
// Kept on the stack: the poll formats four numbers per aircraft.
struct Digits {
    char digits[kSignificantDigits + 1];
    int count = 0;
    int pointPos = 0;
    int zerosAfter = 0;

    int Size() const { return count + zerosAfter; }
    char At(int i) const { return i < count ? digits[i] : '0'; }
};

Digits RoundedDigits(double magnitude, int decimals)
{
    // Exactly 18 significant digits, correctly rounded, as "%.17e" writes
    // them ("d.ddddddddddddddddde+XX"); to_chars does it several times
    // faster than printf.
    char buf[32];
    const char* const end =
        std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, kSignificantDigits - 1).ptr;
    Digits d;
    d.digits[0] = buf[0];
    for (int i = 1; i < kSignificantDigits; ++i)
        d.digits[i] = buf[i + 1];
    const char* e = buf + kSignificantDigits + 1; // at the 'e'
    int exponent = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent);
    d.pointPos = exponent + 1;

    const long long keep = static_cast<long long>(d.pointPos) + decimals;
    if (keep < 0)
        return d; // the first dropped digit is an implied zero: rounds down to nothing
    if (keep >= kSignificantDigits) {
        d.count = kSignificantDigits;
        d.zerosAfter = static_cast<int>(keep - kSignificantDigits);
        return d;
    }
    d.count = static_cast<int>(keep);
    if (d.digits[d.count] >= '5') {
        int i = d.count - 1;
        while (i >= 0 && d.digits[i] == '9')
            d.digits[i--] = '0';
        if (i >= 0) {
            ++d.digits[i];
        } else {
            for (int j = d.count; j > 0; --j)
                d.digits[j] = d.digits[j - 1];
            d.digits[0] = '1';
            ++d.count;
            ++d.pointPos;
        }
    }
    return d;
}

void AppendDigits(std::string& text, const Digits& d, int from, int to)
{
    for (int i = from; i < to; ++i)
        text.push_back(d.At(i));
}

} // namespace

void AppendFixed(std::string& text, double value, int width, int decimals)
{
    if (decimals < 0)
        decimals = 0;
    const std::size_t start = text.size();
    if (std::isnan(value)) {
        text += "NAN";
    } else if (std::isinf(value)) {
        text += value < 0 ? "-INF" : "INF";
    } else {
        const Digits d = RoundedDigits(std::fabs(value), decimals);
        const bool zero = d.Size() == 0;
        const int integerDigits = zero || d.pointPos <= 0 ? 1 : d.pointPos;
        // The sign follows the value, not the rounded digits: -0.00001 -> "-0.0000".
        const std::size_t length = (value < 0 ? 1u : 0u) + static_cast<std::size_t>(integerDigits) +
                                   (decimals > 0 ? 1u + static_cast<std::size_t>(decimals) : 0u);
        text.reserve(start + std::max(length, static_cast<std::size_t>(std::max(width, 0))));
        if (value < 0)
            text.push_back('-');
        if (zero) {
            text.push_back('0');
            if (decimals > 0) {
                text.push_back('.');
                text.append(static_cast<std::size_t>(decimals), '0');
            }
        } else if (d.pointPos > 0) {
            AppendDigits(text, d, 0, d.pointPos);
            if (decimals > 0) {
                text.push_back('.');
                AppendDigits(text, d, d.pointPos, d.Size());
            }
        } else {
            text.push_back('0');
            if (decimals > 0) {
                text.push_back('.');
                text.append(static_cast<std::size_t>(-d.pointPos), '0');
                AppendDigits(text, d, 0, d.Size());
            }
        }
    }
    const std::size_t written = text.size() - start;
    if (width > 0 && written < static_cast<std::size_t>(width))
        text.insert(start, static_cast<std::size_t>(width) - written, ' ');
}

std::string FormatFixed(double value, int width, int decimals)
{
    std::string text;
    AppendFixed(text, value, width, decimals);
    return text;
}
