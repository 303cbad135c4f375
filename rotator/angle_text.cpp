/*
 * Formats both angles of an aim with one decimal through to_chars, which ignores the locale,
 * appends kDegree to each and joins them with " / ".
 */
#include "angle_text.h"

#include <array>
#include <charconv>

namespace {

constexpr const char* kDegree = "\xC2\xB0"; // UTF-8

std::string Degrees(double value)
{
    std::array<char, 32> digits{};
    const auto result =
        std::to_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::fixed, 1);
    // result.ptr marks the end of the digits, since to_chars writes no terminating zero.
    return std::string(digits.data(), result.ptr) + kDegree;
}

} // namespace

std::string AngleText(const Aim& aim) { return Degrees(aim.azimuth) + " / " + Degrees(aim.elevation); }
