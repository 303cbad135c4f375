#include "format_fixed.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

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

constexpr std::uint64_t kPowersOfTen[20] = {1ULL,
                                             10ULL,
                                             100ULL,
                                             1000ULL,
                                             10000ULL,
                                             100000ULL,
                                             1000000ULL,
                                             10000000ULL,
                                             100000000ULL,
                                             1000000000ULL,
                                             10000000000ULL,
                                             100000000000ULL,
                                             1000000000000ULL,
                                             10000000000000ULL,
                                             100000000000000ULL,
                                             1000000000000000ULL,
                                             10000000000000000ULL,
                                             100000000000000000ULL,
                                             1000000000000000000ULL,
                                             10000000000000000000ULL};

// The 18 significant digits of `magnitude`, correctly rounded (ties to
// even, as to_chars and printf round), and the power of ten of the first,
// worked out in integers where that is exact and cheap: from 1e-3 up to
// 2^53, the magnitude is m / 2^s with m below 2^53 and s at most 63, and
// m * 10^p fits 128 bits for the p needed (at most 20). Elsewhere false:
// to_chars is exact everywhere but takes most of the time a poll spends on
// its texts.
bool SignificantDigitsExactly(double magnitude, char* digits, int& exponent)
{
    if (!(magnitude >= 1e-3 && magnitude < 0x1p53))
        return false;
    __extension__ typedef unsigned __int128 u128; // g++ and clang++ both have it
    constexpr std::uint64_t kLow = kPowersOfTen[17];
    constexpr std::uint64_t kHigh = kPowersOfTen[18];
    int binaryExponent = 0;
    const double fraction = std::frexp(magnitude, &binaryExponent); // in [0.5, 1)
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    const int shift = 53 - binaryExponent; // magnitude = mantissa / 2^shift, shift in 0..63
    // floor(log10(2^(binaryExponent - 1))): the first digit's power of ten,
    // or one below it, which the first pass finds out.
    int e = (binaryExponent - 1) * 78913 >> 18;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int p = kSignificantDigits - 1 - e; // scale to 18 digits before the point
        if (p < 0 || p > 20)
            return false;
        const u128 scaled = (p <= 19 ? u128{kPowersOfTen[p]} : u128{kPowersOfTen[19]} * 10) * mantissa;
        const u128 whole = scaled >> shift;
        if (whole >= kHigh) {
            ++e;
            continue;
        }
        if (whole < kLow) {
            --e;
            continue;
        }
        auto q = static_cast<std::uint64_t>(whole);
        if (shift > 0) {
            const u128 rest = scaled - (whole << shift);
            const u128 half = u128{1} << (shift - 1);
            if (rest > half || (rest == half && (q & 1) != 0))
                ++q;
        }
        if (q == kHigh) {
            q = kLow;
            ++e;
        }
        // Two halves of nine digits: 32-bit division is the cheaper.
        auto low = static_cast<std::uint32_t>(q % 1000000000);
        auto high = static_cast<std::uint32_t>(q / 1000000000);
        for (int i = kSignificantDigits - 1; i >= kSignificantDigits / 2; --i) {
            digits[i] = static_cast<char>('0' + low % 10);
            low /= 10;
            digits[i - kSignificantDigits / 2] = static_cast<char>('0' + high % 10);
            high /= 10;
        }
        exponent = e;
        return true;
    }
    return false;
}

Digits RoundedDigits(double magnitude, int decimals)
{
    Digits d;
    int exponent = 0;
    if (!SignificantDigitsExactly(magnitude, d.digits, exponent)) {
        // Exactly 18 significant digits, correctly rounded, as "%.17e" writes
        // them ("d.ddddddddddddddddde+XX"); to_chars does it several times
        // faster than printf.
        char buf[32];
        const char* const end =
            std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, kSignificantDigits - 1).ptr;
        d.digits[0] = buf[0];
        for (int i = 1; i < kSignificantDigits; ++i)
            d.digits[i] = buf[i + 1];
        const char* e = buf + kSignificantDigits + 1; // at the 'e'
        std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent);
    }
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
