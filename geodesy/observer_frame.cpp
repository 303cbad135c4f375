#include "observer_frame.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kMetresToKilometres = 0.001;
// Square metres: closer than a millimetre to the radial line counts as on it.
constexpr double kRadialLineToleranceSquared = 1e-6;

// What a target's latitude alone decides, shared by its place on its own
// meridian and on the observer's: GeodeticToCartesian works the same sine and
// cosine out three times over, and they are the same numbers each time.
struct LatitudeTerms {
    double radius;
    double cosPsi; // of the geocentric latitude
    double sinPsi;
    double cosPhi; // of the geodetic latitude
    double sinPhi;
};

LatitudeTerms TermsOf(double c, double s)
{
    constexpr double kASquared = wgs84::kEquatorialRadius * wgs84::kEquatorialRadius;
    constexpr double kBSquared = wgs84::kPolarRadius * wgs84::kPolarRadius;
    constexpr double kOneMinusEccentricitySquared = 1.0 - wgs84::kEccentricitySquared;

    // EllipsoidRadius and ToGeocentricLat, written out on the shared c and s.
    const double t1 = kASquared * c;
    const double t2 = kBSquared * s;
    const double t3 = wgs84::kEquatorialRadius * c;
    const double t4 = wgs84::kPolarRadius * s;
    const double radius = std::sqrt((t1 * t1 + t2 * t2) / (t3 * t3 + t4 * t4));
    const double psi = std::atan2(kOneMinusEccentricitySquared * (s / c), 1.0);
    return LatitudeTerms{radius, std::cos(psi), std::sin(psi), c, s};
}

// GeodeticToCartesian's point on the meridian `lonDegrees`, in its order of
// operations: its last digits are those of the reference.
TCartPoint OnMeridian(const LatitudeTerms& t, double cosLambda, double sinLambda, double height)
{
    const double x0 = t.radius * cosLambda * t.cosPsi;
    const double y0 = t.radius * sinLambda * t.cosPsi;
    const double z0 = t.radius * t.sinPsi;
    const double nx = t.cosPhi * cosLambda;
    const double ny = t.cosPhi * sinLambda;
    const double nz = t.sinPhi;
    return TCartPoint{x0 + height * nx, y0 + height * ny, z0 + height * nz, t.radius, nx, ny, nz};
}
} // namespace

ObserverFrame::ObserverFrame(double lat, double lon, double height)
    : lon_(lon), at_(GeodeticToCartesian({lat, lon, height}))
{
    const double g = ToGeocentricLat(DegToRad(-lat));
    cosTurn_ = std::cos(g);
    sinTurn_ = std::sin(g);
}

ObserverFrame::TargetTrig ObserverFrame::TrigOf(double lat, double lon)
{
    const double phi = DegToRad(lat);
    const double lambda = DegToRad(lon);
    return TargetTrig{std::cos(phi), std::sin(phi), std::cos(lambda), std::sin(lambda)};
}

TLookAngles ObserverFrame::LookAt(double lat, double lon, double height) const
{
    return LookAt(lat, lon, height, TrigOf(lat, lon));
}

TLookAngles ObserverFrame::LookAt(double /*lat*/, double lon, double height, const TargetTrig& trig) const
{
    const LatitudeTerms terms = TermsOf(trig.cosLat, trig.sinLat);
    const TCartPoint b = OnMeridian(terms, trig.cosLon, trig.sinLon, height);
    const double distance = ChordLength(at_, b) * kMetresToKilometres;

    // The target on the observer's meridian, turned so that the observer's
    // geocentric radial line is +x: +y east, +z north.
    const double turned = DegToRad(lon - lon_);
    const TCartPoint p = OnMeridian(terms, std::cos(turned), std::sin(turned), height);
    const double east = p.y;
    const double north = p.x * sinTurn_ + p.z * cosTurn_;
    double azimuth = kRadialLineAzimuth;
    if (east * east + north * north > kRadialLineToleranceSquared) {
        azimuth = 90.0 - RadToDeg(std::atan2(north, east));
        if (azimuth < 0.0)
            azimuth = azimuth + 360.0;
    }

    const TCartVector u = UnitDirection(b, at_);
    // As in LookAngleValues: a few ulps past +-1 on the observer's normal line.
    const double cosine = std::clamp(u.x * at_.nx + u.y * at_.ny + u.z * at_.nz, -1.0, 1.0);
    const double elevation = 90.0 - RadToDeg(std::acos(cosine));

    return TLookAngles{azimuth, elevation, distance};
}
