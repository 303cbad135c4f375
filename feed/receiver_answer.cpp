#include "receiver_answer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

#include "format_fixed.h"
#include "observer_frame.h"
#include "padded_json.h"

namespace {

namespace od = simdjson::ondemand;

constexpr double kMetresPerFoot = 0.3048;
constexpr double kMetresPerSecondPerKnot = 1852.0 / 3600.0;
constexpr double kMetresPerSecondPerFootPerMinute = kMetresPerFoot / 60.0;
// Mode S altitude codes reach about 126,700 ft; anything far outside is no altitude.
constexpr double kLowestFeet = -5000;
constexpr double kHighestFeet = 200000;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string_view TrailingBlanksRemoved(std::string_view text)
{
    const auto last = text.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

// A name must survive the track list and its cutting: printable single
// bytes, and no ":" (the follower cuts the call sign there).
bool UsableName(std::string_view name)
{
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return c >= ' ' && c <= '~' && c != ':';
    });
}

// Line ends made blanks, so that the object is one line of the raw list.
// Rarely any: memchr finds that out far faster than a walk by hand.
void BlankLineEnds(std::string& text)
{
    for (const char end : {'\n', '\r'}) {
        char* at = text.data();
        char* const stop = at + text.size();
        while ((at = static_cast<char*>(std::memchr(at, end, static_cast<std::size_t>(stop - at)))) != nullptr)
            *at++ = ' ';
    }
}

enum class Got { Absent, Usable, Wrong };

// What one aircraft's object says, the fields that matter only.
struct Entry {
    Got hex = Got::Absent;
    std::string_view hexText;
    Got flight = Got::Absent;
    std::string_view flightText;
    Got lat = Got::Absent;
    Got lon = Got::Absent;
    double latitude = 0;
    double longitude = 0;
    std::string_view latitudeText;
    std::string_view longitudeText;
    Got altGeom = Got::Absent;
    double altGeomFeet = 0;
    Got altBaro = Got::Absent;
    double altBaroFeet = 0;
    bool ground = false;
    Got seenPos = Got::Absent;
    double seenPosSeconds = 0;
    std::optional<double> seen;
    std::optional<double> groundSpeed;
    std::optional<double> track;
    std::optional<double> geomRate;
    std::optional<double> baroRate;
};

// A number, or why not. Errors that leave the parse broken surface later,
// when the walk goes on.
Got ReadNumber(od::value value, double& number)
{
    od::json_type type;
    double parsed = 0;
    if (value.type().get(type) || type != od::json_type::number || value.get_double().get(parsed))
        return Got::Wrong;
    // Long numbers from the text itself: simdjson 3.0.1's on-demand reading
    // gets some of them wrong (a 120-digit 0.2922... as 1.6e-101), and the
    // list must show the very number the antenna is aimed by. Up to 18
    // characters the digits fit its exact path.
    constexpr std::size_t kExactLength = 18;
    const std::string_view text = TrimBlanks(value.raw_json_token());
    number = parsed;
    if (text.size() > kExactLength) {
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (error != std::errc() || end != text.data() + text.size())
            return Got::Wrong;
    }
    return std::isfinite(number) ? Got::Usable : Got::Wrong;
}

std::optional<double> OptionalNumber(od::value value)
{
    double number = 0;
    if (ReadNumber(value, number) == Got::Usable)
        return number;
    return std::nullopt;
}

Got ReadText(od::value value, std::string_view& text)
{
    od::json_type type;
    if (value.type().get(type) || type != od::json_type::string)
        return Got::Wrong;
    return value.get_string().get(text) ? Got::Wrong : Got::Usable;
}

Got ReadCoordinate(od::value value, double limit, double& number, std::string_view& text)
{
    const Got got = ReadNumber(value, number);
    if (got != Got::Usable)
        return got;
    if (std::fabs(number) > limit)
        return Got::Wrong;
    text = TrimBlanks(value.raw_json_token());
    return Got::Usable;
}

bool PlausibleFeet(double feet)
{
    return feet >= kLowestFeet && feet <= kHighestFeet;
}

simdjson::error_code ReadEntry(od::object object, Entry& entry)
{
    for (auto field : object) {
        // Keys compared as they stand in the text, without unescaping: the
        // receivers write them plainly, and this is the reader's inner loop.
        od::raw_json_string key;
        if (auto error = field.key().get(key))
            return error;
        od::value value;
        if (auto error = field.value().get(value))
            return error;
        if (key == "hex") {
            entry.hex = ReadText(value, entry.hexText);
        } else if (key == "flight") {
            entry.flight = ReadText(value, entry.flightText);
        } else if (key == "lat") {
            entry.lat = ReadCoordinate(value, 90, entry.latitude, entry.latitudeText);
        } else if (key == "lon") {
            entry.lon = ReadCoordinate(value, 180, entry.longitude, entry.longitudeText);
        } else if (key == "alt_geom") {
            entry.altGeom = ReadNumber(value, entry.altGeomFeet);
            if (entry.altGeom == Got::Usable && !PlausibleFeet(entry.altGeomFeet))
                entry.altGeom = Got::Wrong;
        } else if (key == "alt_baro") {
            std::string_view text;
            entry.altBaro = ReadNumber(value, entry.altBaroFeet);
            entry.ground = entry.altBaro == Got::Wrong && ReadText(value, text) == Got::Usable &&
                           text == "ground";
            if (entry.ground || (entry.altBaro == Got::Usable && !PlausibleFeet(entry.altBaroFeet)))
                entry.altBaro = entry.ground ? Got::Usable : Got::Wrong;
        } else if (key == "seen_pos") {
            entry.seenPos = ReadNumber(value, entry.seenPosSeconds);
            if (entry.seenPos == Got::Usable && entry.seenPosSeconds < 0)
                entry.seenPos = Got::Wrong;
        } else if (key == "seen") {
            entry.seen = OptionalNumber(value);
        } else if (key == "gs") {
            entry.groundSpeed = OptionalNumber(value);
        } else if (key == "track") {
            entry.track = OptionalNumber(value);
        } else if (key == "geom_rate") {
            entry.geomRate = OptionalNumber(value);
        } else if (key == "baro_rate") {
            entry.baroRate = OptionalNumber(value);
        }
    }
    return simdjson::SUCCESS;
}

bool InBox(const ReceiverView& view, double latitude, double longitude)
{
    // Longitudes compared as the shorter turn between them, so a box around
    // 359.5 takes in 0.2 and one around 0.5 takes in -0.3 (359.7).
    const double lonOffset = std::remainder(longitude - view.scatterLon, 360.0);
    return std::fabs(latitude - view.scatterLat) <= view.radius && std::fabs(lonOffset) <= view.radius;
}

class AnswerReader {
public:
    // `answerAge`: our clock minus the answer's "now", in seconds, never
    // below 0. `written`: when the answer was written, in our clock.
    AnswerReader(od::document& doc, const ReceiverView& view, double answerAge, double written,
                 ReceiverReading& reading)
        : doc_(doc), view_(view), observer_(view.observerLat, view.observerLon, view.observerHeight),
          answerAge_(answerAge), written_(written), reading_(reading)
    {
    }

    simdjson::error_code ReadAircraft(od::array aircraft)
    {
        for (auto element : aircraft) {
            od::value value;
            if (auto error = element.get(value))
                return error;
            ++reading_.total;
            od::json_type type;
            if (auto error = value.type().get(type))
                return error;
            if (type != od::json_type::object) {
                ++reading_.unreadable;
                continue;
            }
            // The object's text runs from its "{" to where the walk stands
            // once its fields are read: the token after its "}".
            const char* start = nullptr;
            const char* end = nullptr;
            od::object object;
            if (auto error = value.current_location().get(start))
                return error;
            if (auto error = value.get_object().get(object))
                return error;
            Entry entry;
            if (auto error = ReadEntry(object, entry))
                return error;
            if (auto error = doc_.current_location().get(end))
                return error;
            Take(entry, TrimBlanks(std::string_view(start, static_cast<std::size_t>(end - start))));
        }
        reading_.newestAge = answerAge_ + (std::isfinite(smallestSeen_) ? smallestSeen_ : 0);
        return simdjson::SUCCESS;
    }

private:
    void Take(const Entry& entry, std::string_view raw)
    {
        if (entry.seen && *entry.seen >= 0 && *entry.seen < smallestSeen_)
            smallestSeen_ = *entry.seen;

        const std::string_view flight = entry.flight == Got::Usable ? TrailingBlanksRemoved(entry.flightText)
                                                                    : std::string_view();
        const std::string_view hex = entry.hex == Got::Usable ? TrailingBlanksRemoved(entry.hexText)
                                                              : std::string_view();
        const std::string_view name = UsableName(flight) ? flight : UsableName(hex) ? hex : std::string_view();
        const bool hasPosition = entry.lat == Got::Usable && entry.lon == Got::Usable;
        const bool hasAltitude = entry.altGeom == Got::Usable || entry.altBaro == Got::Usable;
        const bool altitudeWrong = entry.altGeom == Got::Wrong || entry.altBaro == Got::Wrong;
        // Counted: what was sent cannot be read. Merely not known yet (no
        // position, no altitude) is the normal state of a new aircraft.
        const bool wrong = entry.hex == Got::Wrong || entry.lat == Got::Wrong || entry.lon == Got::Wrong ||
                           entry.seenPos == Got::Wrong ||
                           (hasPosition && (name.empty() || (!hasAltitude && altitudeWrong)));
        if (wrong) {
            ++reading_.unreadable;
            return;
        }
        if (!hasPosition || !hasAltitude)
            return;
        // A position is as old as the answer plus what the answer says of it.
        const double positionAge = answerAge_ + (entry.seenPos == Got::Usable ? entry.seenPosSeconds : 0);
        if (positionAge > kReceiverMaxAgeSeconds || !InBox(view_, entry.latitude, entry.longitude))
            return;
        ++reading_.inBox;
        if (reading_.listed.size() >= kReceiverMaxListed)
            return;

        ReceiverAircraft aircraft;
        aircraft.raw.assign(raw);
        BlankLineEnds(aircraft.raw);
        AircraftRecord& record = aircraft.record;
        record.address.assign(hex);
        record.callSign.assign(name);
        record.latitude = entry.latitude;
        record.longitude = entry.longitude;
        if (entry.altGeom == Got::Usable) {
            record.altitude = entry.altGeomFeet * kMetresPerFoot;
            record.altitudeSource = AltitudeSource::Geometric;
        } else if (entry.ground) {
            record.altitude = 0;
            record.altitudeSource = AltitudeSource::Ground;
        } else {
            record.altitude = entry.altBaroFeet * kMetresPerFoot;
            record.altitudeSource = AltitudeSource::Barometric;
        }
        const TLookAngles angles = observer_.LookAt(record.latitude, record.longitude, record.altitude);
        record.azimuth = angles.azimuth;
        record.elevation = angles.elevation;
        record.distance = angles.distance;
        // Without seen_pos the position's time is not known, nor its motion.
        if (entry.seenPos == Got::Usable)
            record.positionTime = written_ - entry.seenPosSeconds;
        if (entry.groundSpeed)
            record.groundSpeed = *entry.groundSpeed * kMetresPerSecondPerKnot;
        record.track = entry.track;
        if (const auto rate = entry.geomRate ? entry.geomRate : entry.baroRate)
            record.verticalRate = *rate * kMetresPerSecondPerFootPerMinute;

        aircraft.latitudeText.assign(entry.latitudeText);
        aircraft.longitudeText.assign(entry.longitudeText);
        if (record.altitudeSource != AltitudeSource::Geometric)
            aircraft.altitudeText.push_back('~');
        AppendFixed(aircraft.altitudeText, record.altitude, 0, 0);
        aircraft.lookAngles = LookAnglesTextOf(angles);
        reading_.listed.push_back(std::move(aircraft));
    }

    od::document& doc_;
    const ReceiverView& view_;
    const ObserverFrame observer_; // set up once for the whole answer
    const double answerAge_;
    const double written_;
    ReceiverReading& reading_;
    double smallestSeen_ = HUGE_VAL; // none yet
};

ReceiverReading Failed(ReceiverOutcome outcome, std::string detail = {})
{
    ReceiverReading reading;
    reading.outcome = outcome;
    reading.detail = std::move(detail);
    return reading;
}

ReceiverOutcome OutcomeOfAge(double answerAge)
{
    if (answerAge > kReceiverMaxAgeSeconds)
        return ReceiverOutcome::Stale;
    if (answerAge < -kReceiverMaxAgeSeconds)
        return ReceiverOutcome::ClockAhead;
    return ReceiverOutcome::Read;
}

} // namespace

ReceiverReading ReadReceiverAnswer(const std::string& answer, const ReceiverView& view, double clockSeconds,
                                   ReceiverClock* receiverClock, const std::string& address)
{
    ReceiverClock once;
    ReceiverClock& ages = receiverClock != nullptr ? *receiverClock : once;
    const PaddedJson json(answer);
    od::parser parser;
    od::document doc;
    od::object top;
    od::json_type type;
    auto notJson = [](simdjson::error_code error) {
        return Failed(ReceiverOutcome::NotJson, simdjson::error_message(error));
    };
    if (auto error = parser.iterate(json.view()).get(doc))
        return notJson(error);
    if (auto error = doc.type().get(type))
        return notJson(error);
    if (type != od::json_type::object)
        return Failed(ReceiverOutcome::NoAircraftArray);

    // The answer's age decides what a position's age is, and a stale answer
    // lists nothing at all. Readsb and dump1090 write "now" first, so one
    // walk reads it all; aircraft before their time take a second walk.
    ReceiverReading reading;
    std::optional<double> now;
    bool sawAircraft = false;
    bool hasArray = false;
    bool aircraftRead = false;
    auto readAircraft = [&](od::value value) {
        reading.answerAge = clockSeconds - *now;
        // Only answers that are read count towards the receiver's offset.
        const double written = clockSeconds - ages.AnswerAge(address, reading.answerAge);
        AnswerReader reader(doc, view, std::max(reading.answerAge, 0.0), written, reading);
        od::array aircraft;
        if (auto error = value.get_array().get(aircraft))
            return error;
        aircraftRead = true;
        return reader.ReadAircraft(aircraft);
    };

    if (auto error = doc.get_object().get(top))
        return notJson(error);
    for (auto field : top) {
        od::raw_json_string key;
        od::value value;
        if (auto error = field.key().get(key))
            return notJson(error);
        if (auto error = field.value().get(value))
            return notJson(error);
        if (key == "now" && !now) {
            now = OptionalNumber(value);
        } else if (key == "aircraft" && !sawAircraft) {
            sawAircraft = true;
            hasArray = !value.type().get(type) && type == od::json_type::array;
            if (hasArray && now && OutcomeOfAge(clockSeconds - *now) == ReceiverOutcome::Read) {
                if (auto error = readAircraft(value))
                    return notJson(error);
            }
        }
    }
    const char* trailing = nullptr;
    if (doc.current_location().get(trailing) != simdjson::OUT_OF_BOUNDS)
        return Failed(ReceiverOutcome::NotJson, "text after the end of the answer");
    if (!hasArray)
        return Failed(ReceiverOutcome::NoAircraftArray);
    if (!now)
        return Failed(ReceiverOutcome::NoTime);

    reading.answerAge = clockSeconds - *now;
    reading.outcome = OutcomeOfAge(reading.answerAge);
    if (reading.outcome != ReceiverOutcome::Read || aircraftRead)
        return reading;

    doc.rewind();
    if (auto error = doc.get_object().get(top))
        return notJson(error);
    for (auto field : top) {
        od::raw_json_string key;
        od::value value;
        if (auto error = field.key().get(key))
            return notJson(error);
        if (auto error = field.value().get(value))
            return notJson(error);
        if (key == "aircraft") {
            if (auto error = readAircraft(value))
                return notJson(error);
            break; // the first "aircraft" only, as above
        }
    }
    return reading;
}
