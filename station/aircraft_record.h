#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "emitter_category.h"

// Where a record's altitude came from. Only a geometric altitude is a height
// above the WGS 84 ellipsoid; the others are stand-ins and are marked so.
enum class AltitudeSource {
    Geometric,  // above the ellipsoid, as the look angles want it
    Barometric, // pressure altitude: off by the weather, up to a few hundred metres
    Ground,     // reported on the ground, taken as 0 m
    Unknown,    // none sent; altitude is 0 m
};

// One listed aircraft as values, for whatever aims at it or draws it; the
// track list holds the same aircraft as text. `number` is its track-list
// number.
struct AircraftRecord {
    std::int32_t number = 0;
    std::string address;  // transponder address as sent
    std::string callSign; // as listed: without trailing blanks, never empty
    double latitude = 0;  // degrees north
    double longitude = 0; // degrees east
    double altitude = 0;  // metres
    AltitudeSource altitudeSource = AltitudeSource::Geometric;
    double azimuth = 0;   // degrees clockwise from north, seen from the station
    double elevation = 0; // degrees above the horizon
    double distance = 0;  // kilometres in a straight line

    // Motion, when the source sends it.
    std::optional<double> positionTime; // unix seconds at which the position was measured
    std::optional<double> groundSpeed;  // metres per second
    std::optional<double> track;        // degrees clockwise from north
    std::optional<double> verticalRate; // metres per second, climbing positive

    // Size class, when the source sends it.
    EmitterCategory category = EmitterCategory::Unknown;
};
