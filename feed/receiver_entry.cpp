/*
 * Fills one Entry from the key/value pairs the JSON parser hands over, with one ReadField call for
 * each key that FieldOf recognised. Each required field gets a Got state: Absent until seen,
 * Usable when the value has the right type and a possible value, and Wrong otherwise. This keeps a
 * field that is present but unusable apart from one that is missing. Optional numbers become empty
 * optionals rather than Wrong, and the texts kept are views into the parser's copy of the answer.
 */
#include "receiver_entry.h"

#include <cmath>

namespace receiver {

namespace {

// Mode S altitude codes reach about 126,700 ft; anything far outside is no altitude.
constexpr double kLowestFeet = -5000;
constexpr double kHighestFeet = 200000;

// NaN and infinities count as Wrong, and number is written only when the result is Usable.
Got ReadNumber(const Value& value, double& number)
{
    if (value.kind != Value::Kind::Number || !std::isfinite(value.number))
        return Got::Wrong;
    number = value.number;
    return Got::Usable;
}

Got ReadText(const Value& value, std::string_view& text)
{
    if (value.kind != Value::Kind::Text)
        return Got::Wrong;
    text = value.text;
    return Got::Usable;
}

// A value out of range leaves the number written but the state Wrong, so callers must check the
// Got before the value: latitude 91 with limit 90 gives Wrong with latitude holding 91.
Got ReadCoordinate(const Value& value, double limit, double& number, std::string_view& text)
{
    const Got got = ReadNumber(value, number);
    if (got != Got::Usable)
        return got;
    if (std::fabs(number) > limit)
        return Got::Wrong;
    text = value.text;
    return Got::Usable;
}

// Both ends are inclusive: -5000 and 200000 pass, 200001 does not.
bool PlausibleFeet(double feet)
{
    return feet >= kLowestFeet && feet <= kHighestFeet;
}

} // namespace

std::optional<double> OptionalNumber(const Value& value)
{
    double number = 0;
    if (ReadNumber(value, number) == Got::Usable)
        return number;
    return std::nullopt;
}

void ReadField(Field field, const Value& value, Entry& entry)
{
    switch (field) {
    case Field::Other: break;
    case Field::Hex: entry.hex = ReadText(value, entry.hexText); break;
    case Field::Flight: entry.flight = ReadText(value, entry.flightText); break;
    case Field::Lat: entry.lat = ReadCoordinate(value, 90, entry.latitude, entry.latitudeText); break;
    case Field::Lon: entry.lon = ReadCoordinate(value, 180, entry.longitude, entry.longitudeText); break;
    case Field::AltGeom:
        entry.altGeom = ReadNumber(value, entry.altGeomFeet);
        if (entry.altGeom == Got::Usable && !PlausibleFeet(entry.altGeomFeet))
            entry.altGeom = Got::Wrong;
        break;
    case Field::AltBaro:
        entry.altBaro = ReadNumber(value, entry.altBaroFeet);
        // The text "ground" makes alt_baro Usable without any feet being read; entry.ground is
        // what tells it apart from a number.
        entry.ground = value.kind == Value::Kind::Text && value.text == "ground";
        if (entry.ground || (entry.altBaro == Got::Usable && !PlausibleFeet(entry.altBaroFeet)))
            entry.altBaro = entry.ground ? Got::Usable : Got::Wrong;
        break;
    case Field::SeenPos:
        entry.seenPos = ReadNumber(value, entry.seenPosSeconds);
        if (entry.seenPos == Got::Usable && entry.seenPosSeconds < 0)
            entry.seenPos = Got::Wrong;
        break;
    case Field::Seen: entry.seen = OptionalNumber(value); break;
    case Field::GroundSpeed: entry.groundSpeed = OptionalNumber(value); break;
    case Field::Track: entry.track = OptionalNumber(value); break;
    case Field::GeomRate: entry.geomRate = OptionalNumber(value); break;
    case Field::BaroRate: entry.baroRate = OptionalNumber(value); break;
    case Field::Category:
        // A category that is no text counts as none.
        entry.category = value.kind == Value::Kind::Text ? CategoryOfReceiverCode(value.text) : EmitterCategory::Unknown;
        break;
    }
}

} // namespace receiver
