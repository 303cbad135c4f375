#include "ellipsoid.h"

#include <cmath>

namespace {
constexpr double kASquared = wgs84::kEquatorialRadius * wgs84::kEquatorialRadius;
constexpr double kBSquared = wgs84::kPolarRadius * wgs84::kPolarRadius;
constexpr double kOneMinusEccentricitySquared = 1.0 - wgs84::kEccentricitySquared;
} // namespace

double Tangent(double x)
{
    // At +-pi/2 the cosine is about 6e-17, never 0, so the quotient stays finite.
    return std::sin(x) / std::cos(x);
}

double ToGeocentricLat(double geodeticLatRad)
{
    const double t = Tangent(geodeticLatRad);
    return std::atan2(kOneMinusEccentricitySquared * t, 1.0);
}

double EllipsoidRadius(double geodeticLatRad)
{
    const double c = std::cos(geodeticLatRad);
    const double s = std::sin(geodeticLatRad);
    const double t1 = kASquared * c;
    const double t2 = kBSquared * s;
    const double t3 = wgs84::kEquatorialRadius * c;
    const double t4 = wgs84::kPolarRadius * s;
    return std::sqrt((t1 * t1 + t2 * t2) / (t3 * t3 + t4 * t4));
}

TCartPoint GeodeticToCartesian(const TGeoPos& pos)
{
    const double phi = DegToRad(pos.lat);
    const double lambda = DegToRad(pos.lon);
    const double r = EllipsoidRadius(phi);
    const double psi = ToGeocentricLat(phi);

    // The surface point sits on the geocentric latitude; the normal, and so the
    // height, follows the geodetic one.
    const double x0 = r * std::cos(lambda) * std::cos(psi);
    const double y0 = r * std::sin(lambda) * std::cos(psi);
    const double z0 = r * std::sin(psi);

    const double nx = std::cos(phi) * std::cos(lambda);
    const double ny = std::cos(phi) * std::sin(lambda);
    const double nz = std::sin(phi);

    const double h = pos.height;
    return TCartPoint{x0 + h * nx, y0 + h * ny, z0 + h * nz, r, nx, ny, nz};
}
