/*
 * Formats one row of the Path window as column texts and as a single sentence for a screen reader.
 * Numbers go through FormatFixed, and a value that rounds to zero loses its sign. Durations go
 * through WholeSeconds, so a non-finite time becomes a dash or "unknown time" instead of a number.
 * The Doppler, rate and S/N columns are filled only when withDoppler is set. Spoken text uses the
 * Unicode minus sign in place of the hyphen.
 */
#include "path_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "format_fixed.h"

namespace {

constexpr const char* kDegree = "\xc2\xb0";
constexpr const char* kDash = "\xe2\x80\x93"; // en dash: no value
constexpr const char* kMinus = "\xe2\x88\x92"; // minus sign, for the spoken text

// A value that rounds to zero has no sign.
std::string Fixed(double value, int decimals)
{
    std::string text = FormatFixed(value, 1, decimals);
    // At one decimal, -0.04 formats as "-0.0"; it has no digit 1 to 9, so the minus is dropped and
    // "0.0" is shown.
    if (!text.empty() && text.front() == '-' && text.find_first_of("123456789") == std::string::npos)
        text.erase(0, 1);
    return text;
}

std::string Angle(double degrees) { return Fixed(degrees, 1) + kDegree; }

// No plausible motion shifts a frequency the window takes by this much: a
// larger or non-finite shift has no text of its own.
constexpr double kMaxShiftHz = 1e9;

std::optional<long long> WholeHz(double hz)
{
    // Written as a negated <= so that NaN, which fails every comparison, is refused too; llround
    // therefore only gets values a long long can hold.
    if (!(std::fabs(hz) <= kMaxShiftHz))
        return std::nullopt;
    return std::llround(hz);
}

std::string SignedHz(double hz)
{
    const std::optional<long long> whole = WholeHz(hz);
    if (!whole)
        return kDash;
    // Zero gets no plus ("0 Hz"); a negative value keeps the hyphen from to_string.
    return (*whole > 0 ? "+" : "") + std::to_string(*whole) + " Hz";
}

// Whole seconds, rounded down, for any double: none when not finite, at most
// a bound far past any crossing or common view.
std::optional<long long> WholeSeconds(double seconds)
{
    if (!std::isfinite(seconds))
        return std::nullopt;
    // The clamp turns a negative time into 0 and keeps the cast from overflowing long long.
    return static_cast<long long>(std::floor(std::clamp(seconds, 0.0, 1e12)));
}

// With the sign, the minus sign for a screen reader.
std::string SpokenSigned(const std::string& text)
{
    return !text.empty() && text.front() == '-' ? kMinus + text.substr(1) : text;
}

// "4 min 05 s", "1 h 02 min", for a screen reader.
std::string SpokenDuration(double seconds)
{
    const std::optional<long long> whole = WholeSeconds(seconds);
    if (!whole)
        return "unknown time";
    const long long s = *whole;
    char text[48];
    // 3725 s reads "1 h 02 min", with the seconds dropped; 245 s reads "4 min 05 s".
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%lld h %02lld min", s / 3600, s / 60 % 60);
    else if (s >= 60)
        std::snprintf(text, sizeof text, "%lld min %02lld s", s / 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%lld s", s);
    return text;
}

} // namespace

std::string PathDurationText(double seconds)
{
    const std::optional<long long> whole = WholeSeconds(seconds);
    if (!whole)
        return kDash;
    const long long s = *whole;
    char text[32];
    // 3725 s gives "1:02:05", 245 s "4:05", 59 s "0:59"; even the clamped 1e12 s fits the buffer.
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
    return text;
}

PathRowText PathRowTextOf(const PathRow& row, bool withDoppler)
{
    const AircraftRecord& a = row.aircraft;
    const PathFigures& f = row.figures;
    PathRowText t;
    t.callSign = a.callSign;
    t.azimuth = Angle(a.azimuth);
    t.elevation = Angle(a.elevation);
    t.dxElevation = Angle(f.dx.elevation);
    // A cross-track of exactly 0 is shown as right.
    const bool right = f.crossTrackKm >= 0;
    t.crossTrack = Fixed(std::fabs(f.crossTrackKm), 1) + (right ? " R" : " L");

    std::string spokenCrossing;
    // A non-finite crossing time is shown as no motion whatever the kind, so "Ahead" never prints
    // a dash as a time.
    switch (std::isfinite(f.crossingSeconds) ? f.crossing : Crossing::NoMotion) {
    case Crossing::Ahead:
        // Anything under one second, including a negative time, reads "now".
        t.crossing = f.crossingSeconds < 1 ? "now" : "in " + PathDurationText(f.crossingSeconds);
        spokenCrossing = f.crossingSeconds < 1 ? "crossing the path now"
                                               : "crosses the path in " + SpokenDuration(f.crossingSeconds);
        break;
    case Crossing::MovingAway:
        t.crossing = "moving away";
        spokenCrossing = "moving away from the path";
        break;
    case Crossing::NoMotion:
        t.crossing = kDash;
        spokenCrossing = "motion unknown";
        break;
    }

    std::string spokenView;
    if (!f.commonViewSeconds || std::isnan(*f.commonViewSeconds)) {
        t.commonView = kDash;
        spokenView = "time in common view unknown";
    } else if (*f.commonViewSeconds >= kPathHorizonSeconds) {
        t.commonView = "over 2 h";
        spokenView = "over 2 h left in common view";
    } else {
        t.commonView = PathDurationText(*f.commonViewSeconds);
        spokenView = SpokenDuration(*f.commonViewSeconds) + " left in common view";
    }

    std::string spokenDoppler;
    if (withDoppler) {
        t.doppler = f.dopplerHz ? SignedHz(*f.dopplerHz) : kDash;
        // The column shows a dash both when there is no shift and when it is out of range. Speech
        // tells those apart: no shift says nothing, and an out-of-range shift says "Doppler
        // unknown". A negative shift is spoken as the minus sign and its magnitude.
        if (const std::optional<long long> whole = f.dopplerHz ? WholeHz(*f.dopplerHz) : std::nullopt)
            spokenDoppler = std::string(", Doppler ") + (*whole < 0 ? kMinus : *whole > 0 ? "+" : "") +
                            std::to_string(*whole < 0 ? -*whole : *whole) + " Hz";
        else if (f.dopplerHz)
            spokenDoppler = ", Doppler unknown";
        t.dopplerRate = kDash;
        if (f.dopplerRateHzPerS) {
            std::string rate = Fixed(*f.dopplerRateHzPerS, 2);
            // Fixed has already dropped the sign of a rate that rounds to zero, so -0.004 reads
            // "0.00" with no plus, while 0.25 becomes "+0.25".
            if (rate.front() != '-' && rate != "0.00")
                rate.insert(0, "+");
            t.dopplerRate = rate + " Hz/s";
            spokenDoppler += ", Doppler rate " + SpokenSigned(rate) + " Hz per second";
        }
        t.snr = kDash;
        if (f.link) {
            const std::string snr = Fixed(f.link->snrDb, 1) + " dB";
            // "size unknown" is added to both the column and the spoken text.
            const std::string unknown = f.link->sizeKnown ? "" : ", size unknown";
            t.snr = snr + unknown;
            spokenDoppler += ", S/N " + SpokenSigned(snr) + ", margin " + SpokenSigned(Fixed(f.link->marginDb, 1)) +
                             " dB" + unknown;
        }
    }

    t.spoken = a.callSign + ": azimuth " + t.azimuth + ", elevation " + t.elevation + ", DX elevation " +
               t.dxElevation + ", " + Fixed(std::fabs(f.crossTrackKm), 1) + " km " + (right ? "right" : "left") +
               " of the path, " + spokenCrossing + ", " + spokenView + spokenDoppler;
    return t;
}
