/*
 * Turns the raw rotator settings into RotatorOptions. The minimum elevation and the step are
 * parsed and range-checked, and then the address is parsed if one is given. Only the first
 * unusable setting is reported, but every number that parses is still kept in the limits.
 */
#include "rotator_options.h"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>

#include "parse_number.h"

namespace {

constexpr double kMaxElevation = 90.0;
// A larger step would never move an antenna once it has been aimed.
constexpr double kMaxStep = 180.0;

// A parse that succeeds but yields infinity or NaN also counts as no number.
std::optional<double> Number(const std::string& text)
{
    const ParseResult<double> parsed = ParseReal(text);
    if (!parsed.ok() || !std::isfinite(parsed.value))
        return std::nullopt;
    return parsed.value;
}

} // namespace

RotatorOptions ReadRotatorOptions(const RotatorSettings& settings)
{
    RotatorOptions options;
    const std::optional<double> minElevation = Number(settings.minElevation);
    const std::optional<double> step = Number(settings.step);
    // The checks run in order and stop at the first failure, so a bad RotMinEl hides a bad
    // RotStep.
    if (!minElevation)
        options.error = "RotMinEl \"" + settings.minElevation + "\" is not a number";
    else if (*minElevation < 0 || *minElevation > kMaxElevation)
        options.error = "RotMinEl " + settings.minElevation + " is outside 0..90";
    else if (!step)
        options.error = "RotStep \"" + settings.step + "\" is not a number";
    else if (*step < 0 || *step > kMaxStep)
        options.error = "RotStep " + settings.step + " is outside 0..180";
    // A number that parsed is stored even when it is out of range, alongside the error.
    if (minElevation)
        options.limits.minElevation = *minElevation;
    if (step)
        options.limits.step = *step;

    options.enabled = !settings.address.empty();
    if (options.enabled) {
        options.address = ParseRotatorAddress(settings.address);
        // A settings error found above wins over an address error. With no address the rotator is
        // only disabled, never in error for it.
        if (options.error.empty() && !options.address.ok())
            options.error = options.address.error;
    }
    return options;
}

// std::to_chars without a format writes the shortest text that reads back to the same double, so
// 0.5 gives "0.5" and 90.0 gives "90". 32 chars are enough for any double.
std::string SettingNumberText(double value)
{
    std::array<char, 32> digits{};
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    return std::string(digits.data(), result.ptr);
}
