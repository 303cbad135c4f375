// The locator field and its conversion over arbitrary texts: only a text of
// six characters is taken, the stored locator is never changed by the
// conversion, the scatter point follows the weights of the six character
// codes, and the hint keeps its bounds.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "bounded_text.h"
#include "fake_window.h"
#include "format_fixed.h"
#include "fuzz_check.h"
#include "locator.h"

namespace {

// The code that the conversion gives one character: upper-cased, then its
// own code within "0".."Z", else 0.
double Code(char c)
{
    if (c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 'a' + 'A');
    return c >= '0' && c <= 'Z' ? static_cast<unsigned char>(c) : 0;
}

void CheckConversion(const Station& after, const FakeWindow& window,
                     std::string_view locator)
{
    const StationState& s = after.state;
    FUZZ_CHECK(s.ScatterLocator == locator); // letter case kept
    // The centre of the subsquare, written the long way round.
    double lon = 20 * (Code(locator[0]) - 65) + 2 * (Code(locator[2]) - 48) + (Code(locator[4]) - 65) / 12
        + 1.0 / 24 - 180;
    const double lat = 10 * (Code(locator[1]) - 65) + (Code(locator[3]) - 48) + (Code(locator[5]) - 65) / 24
        + 1.0 / 48 - 90;
    FUZZ_CHECK(std::fabs(s.ScatterLat - lat) < 1e-9);
    // 360 is added once to a negative longitude; right at 0 either side will do.
    const bool same = std::fabs(s.ScatterLon - lon) < 1e-9;
    const bool shifted = std::fabs(s.ScatterLon - (lon + 360)) < 1e-9;
    FUZZ_CHECK(lon > 1e-9 ? same : lon < -1e-9 ? shifted : same || shifted);

    const std::string latText = FormatFixed(s.ScatterLat, 3, 4).substr(0, 8);
    const std::string lonText = FormatFixed(s.ScatterLon, 3, 4).substr(0, 8);
    FUZZ_CHECK(s.ScatterHint == (latText + "/" + lonText).substr(0, 17));
    FUZZ_CHECK(s.ScatterHint.size() <= 17);
    FUZZ_CHECK(window.hints.at(Field::Edit6) == s.ScatterHint.str());
    FUZZ_CHECK(window.status[0] == "before");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    // Typed into the field.
    {
        FakeWindow window;
        window.status[0] = "before";
        Station station(window);
        station.state.ScatterLocator = "jn56tr";
        station.state.ScatterLat = 1.5;
        station.state.ScatterLon = 2.5;
        station.state.ScatterHint = "hint before";
        Edit6Change(station, text);
        if (text.size() != 6) {
            FUZZ_CHECK(station.state.ScatterLocator == "jn56tr");
            FUZZ_CHECK(station.state.ScatterLat == 1.5 && station.state.ScatterLon == 2.5);
            FUZZ_CHECK(station.state.ScatterHint == "hint before");
            FUZZ_CHECK(window.hints.empty() && window.status[0] == "before");
        } else {
            CheckConversion(station, window, text);
        }
    }

    // Stored in the settings: cut to six, refused when shorter.
    {
        FakeWindow window;
        window.status[0] = "before";
        Station station(window);
        station.state.ScatterLocator = text;
        const std::string held = station.state.ScatterLocator.str();
        FUZZ_CHECK(held == text.substr(0, 6));
        QTHLocatorUmrechnen(station);
        if (held.size() != 6) {
            FUZZ_CHECK(window.status[0] == kLocatorError);
            FUZZ_CHECK(station.state.ScatterLat == 0 && station.state.ScatterLon == 0);
            FUZZ_CHECK(station.state.ScatterHint.empty() && window.hints.empty());
        } else {
            CheckConversion(station, window, held);
        }
    }

    // LocatorChar on the first character of any text.
    const std::uint8_t code = LocatorChar(text);
    FUZZ_CHECK(code == (text.empty() || text[0] < '0' || text[0] > 'Z' ? 0 : static_cast<std::uint8_t>(text[0])));
    return 0;
}
