// ParseReal against a small model of its grammar: the error position, the
// failure value (the digits read so far as one whole number) and, on success,
// the value that the C library's correctly rounded reader gives.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "parse_number.h"

namespace {

struct Expected {
    int errorPos = 0;
    std::string digits; // on failure: every digit before the error position
    std::string number; // on success: the text from the sign on
};

bool Digit(char c) { return c >= '0' && c <= '9'; }

// The grammar as a state machine: blanks, sign, digits, point, digits,
// exponent letter, exponent sign, exponent digits, end.
Expected Model(std::string_view t)
{
    enum class S { Blanks, Sign, Int, Frac, ExpLetter, ExpSign, ExpDigits };
    S s = S::Blanks;
    Expected e;
    std::size_t numberStart = 0;
    bool mantissa = false;
    std::size_t i = 0;
    auto failAt = [&](std::size_t at) {
        e.errorPos = static_cast<int>(at) + 1;
        return e;
    };
    for (; i < t.size(); ++i) {
        const char c = t[i];
        switch (s) {
        case S::Blanks:
            if (c == ' ')
                continue;
            numberStart = i;
            [[fallthrough]];
        case S::Sign:
            if ((c == '+' || c == '-') && s == S::Blanks) {
                s = S::Sign;
                continue;
            }
            [[fallthrough]];
        case S::Int:
            if (Digit(c)) {
                s = S::Int;
                mantissa = true;
                e.digits += c;
                continue;
            }
            if (c == '.') {
                s = S::Frac;
                continue;
            }
            if (mantissa && (c == 'e' || c == 'E')) {
                s = S::ExpLetter;
                continue;
            }
            return failAt(i);
        case S::Frac:
            if (Digit(c)) {
                mantissa = true;
                e.digits += c;
                continue;
            }
            if (mantissa && (c == 'e' || c == 'E')) {
                s = S::ExpLetter;
                continue;
            }
            return failAt(i);
        case S::ExpLetter:
            if (c == '+' || c == '-') {
                s = S::ExpSign;
                continue;
            }
            [[fallthrough]];
        case S::ExpSign:
        case S::ExpDigits:
            if (Digit(c)) {
                s = S::ExpDigits;
                e.digits += c;
                continue;
            }
            return failAt(i);
        }
    }
    if (!mantissa || s == S::ExpLetter || s == S::ExpSign)
        return failAt(i);
    e.number = std::string(t.substr(numberStart));
    e.digits.clear();
    return e;
}

// The C library's reader, correctly rounded; the fuzzer runs in the C locale.
double Strtod(const std::string& text) { return text.empty() ? 0.0 : std::strtod(text.c_str(), nullptr); }

bool SameDouble(double a, double b)
{
    std::uint64_t x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ParseResult<double> got = ParseReal(text);
    const Expected want = Model(text);

    FUZZ_CHECK(got.errorPos == want.errorPos);
    FUZZ_CHECK(got.ok() == (want.errorPos == 0));
    if (got.ok())
        FUZZ_CHECK(SameDouble(got.value, Strtod(want.number)));
    else
        FUZZ_CHECK(SameDouble(got.value, Strtod(want.digits)));
    return 0;
}
