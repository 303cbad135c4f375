#pragma once

#include <optional>
#include <string_view>

#include "emitter_category.h"

// One aircraft object of a receiver's aircraft.json, field by field as the
// parser hands the values over.
namespace receiver {

enum class Got { Absent, Usable, Wrong };

// What one aircraft's object says, the fields that matter only.
struct Entry {
    Got hex = Got::Absent;
    std::string_view hexText; // these in the parser's copy of the answer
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
    EmitterCategory category = EmitterCategory::Unknown;
};

// One JSON value as the parser reports it: a number with its text as
// written, a string, or something else (true, null, an object, an array).
struct Value {
    enum class Kind { Number, Text, Other };
    Kind kind = Kind::Other;
    double number = 0;
    std::string_view text;
};

enum class Field { Other, Hex, Flight, Lat, Lon, AltGeom, AltBaro, SeenPos, Seen, GroundSpeed, Track, GeomRate, BaroRate,
                   Category };

// The field a key names; Other for every key not read. Inline: it runs for
// every key of every aircraft.
inline Field FieldOf(std::string_view key)
{
    // By length first: this is the reader's inner loop.
    switch (key.size()) {
    case 2: return key == "gs" ? Field::GroundSpeed : Field::Other;
    case 3:
        if (key == "hex")
            return Field::Hex;
        if (key == "lat")
            return Field::Lat;
        return key == "lon" ? Field::Lon : Field::Other;
    case 4: return key == "seen" ? Field::Seen : Field::Other;
    case 5: return key == "track" ? Field::Track : Field::Other;
    case 6: return key == "flight" ? Field::Flight : Field::Other;
    case 8:
        if (key == "alt_geom")
            return Field::AltGeom;
        if (key == "alt_baro")
            return Field::AltBaro;
        if (key == "seen_pos")
            return Field::SeenPos;
        return key == "category" ? Field::Category : Field::Other;
    case 9:
        if (key == "geom_rate")
            return Field::GeomRate;
        return key == "baro_rate" ? Field::BaroRate : Field::Other;
    default: return Field::Other;
    }
}

// Takes the value into the entry. A later field of the same name overrides
// an earlier one.
void ReadField(Field field, const Value& value, Entry& entry);

// The value when it is a finite number.
std::optional<double> OptionalNumber(const Value& value);

} // namespace receiver
