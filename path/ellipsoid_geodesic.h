#pragma once

#include <optional>

// Geodesics on the WGS 84 ellipsoid (a = 6378137 m, f = 1/298.257223563) by
// Vincenty's series on the auxiliary sphere: about 0.1 mm over any distance
// this program meets. His inverse iterates on the longitude of the auxiliary
// sphere and stops converging only for nearly antipodal points, which the
// path refuses anyway; Karney's method would solve those too, at several
// times the code. Degrees and metres at the interface.

namespace geodesic {
inline constexpr double kA = 6378137.0;
inline constexpr double kF = 1.0 / 298.257223563;
inline constexpr double kB = kA * (1.0 - kF);
inline constexpr double kE2 = kF * (2.0 - kF); // first eccentricity squared
} // namespace geodesic

struct GeodesicInverseResult {
    double distance;     // metres along the geodesic
    double startAzimuth; // degrees at the first point, towards the second
    double endAzimuth;   // degrees at the second point, onwards (away from the first)
};

// The shortest geodesic between two points, or nothing when the iteration
// does not settle (the points are nearly antipodal). Coincident points give a
// distance of 0 and azimuths of 0.
std::optional<GeodesicInverseResult> GeodesicInverse(double lat1, double lon1, double lat2, double lon2);

// A point of a geodesic and its direction there.
struct GeodesicPoint {
    double lat;     // degrees
    double lon;     // degrees, not wrapped: the start's plus the change
    double azimuth; // degrees, the direction of travel
};

// One geodesic, set up once from its start and azimuth; then any point of it
// by the signed distance from the start (negative: behind the start).
class GeodesicRay {
public:
    GeodesicRay(double lat, double lon, double azimuth);
    GeodesicPoint At(double distance) const;

private:
    double lon_;        // degrees
    double sinU1_, cosU1_;
    double sinAz_, cosAz_;
    double sigma1_;     // on the auxiliary sphere, from the equator crossing
    double sinAlpha_;   // sine of the azimuth at the equator crossing
    double cos2Alpha_;
    double bigA_, bigB_, c_;
};
