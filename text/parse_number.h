#pragma once

#include <cstdint>
#include <string_view>

// Result of reading a number. errorPos is 0 on success; otherwise the 1-based
// position of the first character that does not fit, or one past the end when
// the text ends too early. On failure value holds the digits read before that
// point as one whole number, without sign, point or exponent.
template <typename T>
struct ParseResult {
    T value = 0;
    int errorPos = 0;
    bool ok() const { return errorPos == 0; }
};

// Leading blanks, optional sign, digits with an optional "." part, an
// optional exponent, then the end of the text.
ParseResult<double> ParseReal(std::string_view text);

// Leading blanks, then an optional sign and decimal digits, or hexadecimal
// digits after "$", "x", "X", "0x" or "0X". The value must fit 32 bits.
ParseResult<std::int32_t> ParseInteger(std::string_view text);
