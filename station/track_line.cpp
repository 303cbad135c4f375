/*
 * Builds the track list's line for one aircraft, and splits a look-angles text and an altitude
 * into the texts that line shows. All cutting goes through the text_position helpers, so a field
 * that has no separator keeps the whole rest.
 */
#include "track_line.h"

#include "text_position.h"

namespace {

constexpr std::string_view kDegree = "\xB0";
constexpr std::string_view kNullAltitude = "--- ";

} // namespace

LookAngleFields SplitLookAngles(std::string_view lookAngles)
{
    LookAngleFields fields;
    fields.azimuth = TextBefore(lookAngles, ";");
    RemoveThrough(lookAngles, ";");
    fields.elevation = TextBefore(lookAngles, ";");
    RemoveThrough(lookAngles, ";");
    // With "130.5;-10.7;2411.8;" the rest is "2411.8;" and the distance is "2411.8"; with
    // "130.5;-10.7;2411.8" no ";" remains and the whole rest, "2411.8", is the distance.
    fields.distance = FindPos(lookAngles, ";") > 0 ? TextBefore(lookAngles, ";") : lookAngles;
    return fields;
}

std::string TrackLine(const TrackEntry& entry)
{
    std::string line;
    line.reserve(96);
    line += std::to_string(entry.number);
    line += ": ";
    line += entry.callSign.str();
    line += ":   Az=";
    line += entry.angles.azimuth.str();
    line += kDegree;
    line += "   El=";
    line += entry.angles.elevation.str();
    line += kDegree;
    line += "   Dis=";
    line += entry.angles.distance.str();
    line += "km     (";
    line += entry.latitude.str();
    line += kDegree;
    line += " / ";
    line += entry.longitude.str();
    line += kDegree;
    line += " / ";
    line += entry.altitude.str();
    line += "m)";
    return line;
}

BoundedText<10> AltitudeForDisplay(std::string_view altitude)
{
    if (altitude == "null")
        altitude = kNullAltitude;
    // A "." anywhere in the text cuts it, so "10363.5" becomes "10363", while "--- " has no "."
    // and is kept.
    if (FindPos(altitude, ".") > 0)
        altitude = TextBefore(altitude, ".");
    return altitude;
}
