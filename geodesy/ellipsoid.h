#pragma once

#include <numbers>

// WGS 84 ellipsoid and Earth-centred Cartesian positions. Pure functions:
// degrees at the interfaces, radians only where the argument says so.

struct TGeoPos {
    double lat;    // geodetic latitude, degrees, north positive
    double lon;    // longitude, degrees, east positive; not wrapped
    double height; // metres above the ellipsoid along its normal
};

struct TCartPoint {
    double x;      // metres; axis through lat 0, lon 0
    double y;      // metres; axis through lat 0, lon 90 E
    double z;      // metres; axis through the north pole
    double radius; // ellipsoid radius at the geodetic latitude (height excluded)
    double nx;     // unit normal of the ellipsoid at the position
    double ny;
    double nz;
};

namespace wgs84 {
inline constexpr double kEquatorialRadius = 6378137.0;     // a, metres
inline constexpr double kPolarRadius = 6356752.3;          // b, metres
// Its own constant, deliberately not derived from a and b.
inline constexpr double kEccentricitySquared = 0.00669437999014;
} // namespace wgs84

// angle * pi / 180, in that order: the last digits of every result depend on it.
constexpr double DegToRad(double degrees) { return degrees * std::numbers::pi / 180.0; }
constexpr double RadToDeg(double radians) { return radians * 180.0 / std::numbers::pi; }

double Tangent(double x);
double ToGeocentricLat(double geodeticLatRad);
double EllipsoidRadius(double geodeticLatRad);
TCartPoint GeodeticToCartesian(const TGeoPos& pos);
