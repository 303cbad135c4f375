/*
 * Writes a wait in milliseconds as seconds: a plain integer when it divides evenly, otherwise one
 * fixed decimal from to_chars.
 */
#include "duration_text.h"

#include <array>
#include <charconv>

std::string DurationText(int milliseconds)
{
    constexpr int kMsPerSecond = 1000;
    // For example, 5000 gives "5 s", while 800 and 2500 take the decimal path and give "0.8 s" and
    // "2.5 s".
    if (milliseconds % kMsPerSecond == 0)
        return std::to_string(milliseconds / kMsPerSecond) + " s";
    std::array<char, 32> digits{};
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(),
                                      milliseconds / double(kMsPerSecond), std::chars_format::fixed, 1);
    return std::string(digits.data(), result.ptr) + " s";
}
