/*
 * Turns the path's settings texts into values the path can use, or into one reason why it cannot
 * run. Numbers are read whole and checked against a range. The refraction factor may also be
 * written as a fraction. The DX locator is checked character by character and becomes the centre
 * of its subsquare. ReadPathOptions checks the keys in a fixed order and stops at the first one it
 * cannot use, so the operator sees one reason at a time. Values are copied into the options only
 * once every key has passed.
 */
#include "path_options.h"

#include <cmath>
#include <string>

#include "parse_number.h"

namespace {

constexpr std::size_t kLocatorLength = 6;
// Heights a station may stand at, metres: the Dead Sea shore to far above any
// mountain, so a typing slip is caught.
constexpr double kLowestHeight = -500;
constexpr double kHighestHeight = 9000;
constexpr double kHighestFrequencyMHz = 300000; // 300 GHz
// Refraction factors from well below the standard atmosphere's 4/3 to far
// beyond it; past 10 the rays bend nearly with the Earth, which is ducting,
// not a factor.
constexpr double kLeastRefraction = 0.5;
constexpr double kMostRefraction = 10;

// Only a to z are changed; any other byte stays as it is, so the range check on the locator that
// follows still refuses it.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

} // namespace

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// NaN and infinities fail the isfinite test even when the parser takes them; both bounds are
// themselves accepted.
std::optional<double> NumberIn(std::string_view text, double low, double high)
{
    const ParseResult<double> read = ParseReal(text);
    if (!read.ok() || !std::isfinite(read.value) || read.value < low || read.value > high)
        return std::nullopt;
    return read.value;
}

namespace {

// A number, or a fraction of two such as 4/3.
std::optional<double> FactorIn(std::string_view text, double low, double high)
{
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos)
        return NumberIn(text, low, high);
    // The denominator must be at least 1e-6, so "1/0" is refused before any division; "4/3" gives
    // 1.333…, inside 0.5 to 10, while "1/3" gives 0.333… and is refused.
    const auto top = NumberIn(text.substr(0, slash), 0, 1e6);
    const auto bottom = NumberIn(text.substr(slash + 1), 1e-6, 1e6);
    if (!top || !bottom || *top / *bottom < low || *top / *bottom > high)
        return std::nullopt;
    return *top / *bottom;
}

} // namespace

std::optional<TGeoPos> DxLocatorPosition(std::string_view locator, std::string& problem)
{
    if (locator.size() != kLocatorLength) {
        problem = "DX locator " + Quoted(locator) + " must have six characters, such as JO62QM.";
        return std::nullopt;
    }
    std::string upper(locator);
    for (char& c : upper)
        c = Upper(c);
    // Field letters A to R, square digits, subsquare letters A to X.
    const struct {
        char low;
        char high;
        const char* what;
    } kinds[kLocatorLength] = {
        {'A', 'R', "a letter A to R"}, {'A', 'R', "a letter A to R"}, {'0', '9', "a digit"},
        {'0', '9', "a digit"},         {'A', 'X', "a letter A to X"}, {'A', 'X', "a letter A to X"},
    };
    for (std::size_t i = 0; i < kLocatorLength; ++i) {
        if (upper[i] < kinds[i].low || upper[i] > kinds[i].high) {
            problem = "DX locator " + Quoted(locator) + ": character " + std::to_string(i + 1) + " must be " +
                      kinds[i].what + ".";
            return std::nullopt;
        }
    }
    // Fields are 20° by 10°, squares 2° by 1°, subsquares 1/12° by 1/24°; the 0.5 puts the point
    // at the subsquare's centre. JO62QM: lon = -180 + 20·9 + 2·6 + 16.5/12 = 13.375, lat = -90 +
    // 10·14 + 2 + 12.5/24 ≈ 52.521.
    const double lon = -180.0 + 20.0 * (upper[0] - 'A') + 2.0 * (upper[2] - '0') + (upper[4] - 'A' + 0.5) / 12.0;
    const double lat = -90.0 + 10.0 * (upper[1] - 'A') + 1.0 * (upper[3] - '0') + (upper[5] - 'A' + 0.5) / 24.0;
    // Cleared on success so a reason left from an earlier call does not stay with a usable
    // position.
    problem.clear();
    return TGeoPos{lat, lon, 0.0};
}

PathOptions ReadPathOptions(const PathSettings& settings)
{
    PathOptions options;
    std::string problem;
    // Drops any DX position already read and turns auto-follow off, so a refused set of options
    // never leaves a path or following half set up.
    auto refuse = [&](std::string why) {
        options.dx.reset();
        options.autoFollow = false;
        options.problem = std::move(why);
        return options;
    };

    // An empty locator is not a fault: dx and problem stay empty, but the keys below are still
    // checked and can still refuse.
    if (!settings.dxLocator.empty()) {
        options.dx = DxLocatorPosition(settings.dxLocator, problem);
        if (!options.dx)
            return refuse(problem);
        options.dxLocator = settings.dxLocator;
        for (char& c : options.dxLocator)
            c = Upper(c);
    }
    // The height is checked even without a locator, so a bad DxAlt is reported either way.
    const auto height = NumberIn(settings.dxAltitude, kLowestHeight, kHighestHeight);
    if (!height)
        return refuse("DX height " + Quoted(settings.dxAltitude) + " must be a number of metres from -500 to 9000.");
    const auto minElevation = NumberIn(settings.minElevation, -90, 90);
    if (!minElevation)
        return refuse("Lowest elevation " + Quoted(settings.minElevation) +
                      " must be a number of degrees from -90 to 90.");
    const auto frequency = NumberIn(settings.frequencyMHz, 0, kHighestFrequencyMHz);
    if (!frequency)
        return refuse("Frequency " + Quoted(settings.frequencyMHz) +
                      " must be a number of MHz up to 300000, or 0 for no Doppler shift.");
    // Only the exact texts "0" and "1" pass; "true" or "1 " are refused.
    if (settings.autoFollow != "0" && settings.autoFollow != "1")
        return refuse("AutoFollow " + Quoted(settings.autoFollow) + " must be 0 or 1.");
    const auto refraction = FactorIn(settings.refraction, kLeastRefraction, kMostRefraction);
    if (!refraction)
        return refuse("Refraction factor " + Quoted(settings.refraction) +
                      " must be a number from 0.5 to 10, such as 4/3, or 1 for none.");

    // Nothing is stored in the options until all keys have passed, so a refusal never leaves part
    // of them set.
    if (options.dx)
        options.dx->height = *height;
    options.minElevation = *minElevation;
    options.frequencyMHz = *frequency;
    options.autoFollow = settings.autoFollow == "1";
    options.refraction = *refraction;
    return options;
}
