#include "aim_rules.h"

#include <algorithm>
#include <cmath>

#include "parse_number.h"

namespace {

constexpr double kFullTurn = 360.0;
constexpr double kZenith = 90.0;
// The command carries two decimals; limits are applied to what is sent.
constexpr double kCommandScale = 100.0;
// Angles are compared after rounding to hundredths; this keeps 0.5 apart from
// reading as 0.49999999.
constexpr double kCompareSlack = 1e-9;

double RoundedForCommand(double degrees) { return std::round(degrees * kCommandScale) / kCommandScale; }

// Cuts the last "/"-separated field off `rest`; empty when none is left.
std::optional<std::string_view> LastField(std::string_view& rest)
{
    const std::size_t slash = rest.rfind('/');
    if (slash == std::string_view::npos)
        return std::nullopt;
    const std::string_view field = rest.substr(slash + 1);
    rest = rest.substr(0, slash);
    return field;
}

std::optional<double> Angle(std::string_view text)
{
    // ParseReal accepts leading blanks; a published number has none.
    if (text.empty() || text.front() == ' ')
        return std::nullopt;
    const ParseResult<double> parsed = ParseReal(text);
    if (!parsed.ok() || !std::isfinite(parsed.value))
        return std::nullopt;
    return parsed.value;
}

} // namespace

double NormaliseAzimuth(double azimuth)
{
    if (!std::isfinite(azimuth))
        return azimuth;
    double turned = std::fmod(azimuth, kFullTurn);
    if (turned < 0)
        turned += kFullTurn;
    // fmod of a tiny negative value plus a full turn rounds up to 360; and
    // -0 would go out as "-0.00".
    return turned >= kFullTurn ? 0.0 : turned + 0.0;
}

double WrappedDifference(double a, double b)
{
    const double d = std::fabs(std::remainder(a - b, kFullTurn));
    return std::min(d, kFullTurn - d);
}

std::optional<Aim> LimitAim(double azimuth, double elevation, const AimLimits& limits)
{
    if (!std::isfinite(azimuth) || !std::isfinite(elevation))
        return std::nullopt;
    const double floor = std::clamp(limits.minElevation, 0.0, kZenith);
    Aim aim;
    aim.azimuth = NormaliseAzimuth(RoundedForCommand(NormaliseAzimuth(azimuth)));
    aim.elevation = RoundedForCommand(std::clamp(std::max(elevation, floor), 0.0, kZenith)) + 0.0;
    return aim;
}

bool WorthSending(const std::optional<Aim>& lastSent, const Aim& next, double step)
{
    if (!lastSent)
        return true;
    return WrappedDifference(lastSent->azimuth, next.azimuth) >= step - kCompareSlack ||
           std::fabs(lastSent->elevation - next.elevation) >= step - kCompareSlack;
}

std::optional<Aim> AnglesOfPublishedValue(std::string_view value)
{
    // Read from the right: the numbers never hold a "/", a call sign might.
    std::string_view rest = value;
    const auto distance = LastField(rest);
    const auto elevationText = LastField(rest);
    const auto azimuthText = LastField(rest);
    if (!distance || !elevationText || !azimuthText)
        return std::nullopt;
    const std::optional<double> azimuth = Angle(*azimuthText);
    const std::optional<double> elevation = Angle(*elevationText);
    if (!azimuth || !elevation)
        return std::nullopt;
    return Aim{*azimuth, *elevation};
}
