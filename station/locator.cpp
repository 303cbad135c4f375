#include "locator.h"

#include <string>

#include "bounded_text.h"
#include "format_fixed.h"

namespace {

constexpr std::size_t kLocatorLength = 6;

// Weights of the six character codes: degrees per field and square, and
// subsquares per degree (divided, not multiplied by a rounded reciprocal).
constexpr double kFieldLon = 20;
constexpr double kFieldLat = 10;
constexpr double kSquareLon = 2;
constexpr double kSquareLat = 1;
constexpr double kSubsquaresPerDegreeLon = 12;
constexpr double kSubsquaresPerDegreeLat = 24;

// The codes of the lowest valid characters, half a subsquare and the grid
// origin (180 W, 90 S) folded into one number per axis:
// 20*65 + 2*48 + 65/12 - 1/24 + 180 and 10*65 + 48 + 65/24 - 1/48 + 90.
constexpr double kLonOffset = 1581.375;
constexpr double kLatOffset = 790.6875;

// Each number of the hint keeps at most this many characters.
constexpr int kHintNumberWidth = 3;
constexpr int kHintDecimals = 4;
using HintNumber = BoundedText<8>;

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

} // namespace

std::uint8_t LocatorChar(std::string_view c)
{
    if (c.empty() || c.front() < '0' || c.front() > 'Z')
        return 0;
    return static_cast<std::uint8_t>(c.front());
}

void QTHLocatorUmrechnen(Station& station)
{
    StationState& s = station.state;
    if (s.ScatterLocator.size() != kLocatorLength) {
        station.window.SetStatusText(0, kLocatorError);
        return;
    }
    std::string upper = s.ScatterLocator.str();
    for (char& ch : upper)
        ch = AsciiUpper(ch);
    double code[kLocatorLength];
    for (std::size_t i = 0; i < kLocatorLength; ++i)
        code[i] = LocatorChar(std::string_view(upper).substr(i, 1));

    double lon = kFieldLon * code[0] + kSquareLon * code[2] + code[4] / kSubsquaresPerDegreeLon - kLonOffset;
    if (lon < 0)
        lon += 360;
    const double lat = kFieldLat * code[1] + kSquareLat * code[3] + code[5] / kSubsquaresPerDegreeLat - kLatOffset;

    s.ScatterLat = lat;
    s.ScatterLon = lon;
    const HintNumber latText = FormatFixed(lat, kHintNumberWidth, kHintDecimals);
    const HintNumber lonText = FormatFixed(lon, kHintNumberWidth, kHintDecimals);
    s.ScatterHint = latText.str() + "/" + lonText.str();
    station.window.SetFieldHint(Field::Edit6, s.ScatterHint.str());
}

void Edit6Change(Station& station, std::string_view text)
{
    if (text.size() != kLocatorLength)
        return;
    station.state.ScatterLocator = text;
    QTHLocatorUmrechnen(station);
}
