#include "look_angles.h"

#include "format_fixed.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace {
constexpr double kMetresToKilometres = 0.001;
// Square metres: closer than a millimetre to the radial line counts as on it.
constexpr double kRadialLineToleranceSquared = 1e-6;
constexpr std::size_t kFieldWidth = 6;

// FormatFixed to one decimal, kept to its first kFieldWidth characters.
void AppendField(std::string& text, double value, int width)
{
    const std::size_t start = text.size();
    AppendFixed(text, value, width, 1);
    if (text.size() - start > kFieldWidth)
        text.resize(start + kFieldWidth);
}
} // namespace

double ChordLength(const TCartPoint& p, const TCartPoint& q)
{
    const double dx = p.x - q.x;
    const double dy = p.y - q.y;
    const double dz = p.z - q.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

TCartVector RotateToObserver(double targetLat, double targetLon, double targetHeight,
                             double observerLat, double observerLon, double targetRadius)
{
    // Not wrapped: the trigonometry does not care about whole turns.
    const TCartPoint p = GeodeticToCartesian({targetLat, targetLon - observerLon, targetHeight});
    const double g = ToGeocentricLat(DegToRad(-observerLat));
    const double cg = std::cos(g);
    const double sg = std::sin(g);
    return TCartVector{p.x * cg - p.z * sg, p.y, p.x * sg + p.z * cg, targetRadius};
}

TCartVector UnitDirection(const TCartPoint& p, const TCartPoint& q)
{
    const double dx = p.x - q.x;
    const double dy = p.y - q.y;
    const double dz = p.z - q.z;
    const double s = dx * dx + dy * dy + dz * dz;
    if (s == 0.0)
        return TCartVector{0.0, 0.0, 0.0, 0.0};
    const double length = std::sqrt(s);
    return TCartVector{dx / length, dy / length, dz / length, 0.0};
}

TLookAngles LookAngleValues(double observerLat, double observerLon, double observerHeight,
                            double targetLat, double targetLon, double targetHeight)
{
    const TCartPoint a = GeodeticToCartesian({observerLat, observerLon, observerHeight});
    const TCartPoint b = GeodeticToCartesian({targetLat, targetLon, targetHeight});

    const double distance = ChordLength(a, b) * kMetresToKilometres;

    const TCartVector v =
        RotateToObserver(targetLat, targetLon, targetHeight, observerLat, observerLon, b.radius);
    double azimuth = kRadialLineAzimuth;
    if (v.y * v.y + v.z * v.z > kRadialLineToleranceSquared) {
        const double theta = RadToDeg(std::atan2(v.z, v.y));
        azimuth = 90.0 - theta;
        if (azimuth < 0.0)
            azimuth = azimuth + 360.0;
    }

    const TCartVector u = UnitDirection(b, a);
    // On the observer's normal line rounding can push the product of two unit
    // vectors a few ulps past +-1, where acos has no value.
    const double cosine = std::clamp(u.x * a.nx + u.y * a.ny + u.z * a.nz, -1.0, 1.0);
    const double elevation = 90.0 - RadToDeg(std::acos(cosine));

    return TLookAngles{azimuth, elevation, distance};
}

LookAnglesText LookAngles(double observerLat, double observerLon, double observerHeight,
                          double targetLat, double targetLon, double targetHeight)
{
    return LookAnglesTextOf(LookAngleValues(observerLat, observerLon, observerHeight, targetLat,
                                            targetLon, targetHeight));
}

LookAnglesText LookAnglesTextOf(const TLookAngles& angles)
{
    // Joined in full (up to 21 characters); only the result's capacity cuts.
    std::string joined;
    joined.reserve(3 * (kFieldWidth + 1));
    AppendField(joined, angles.azimuth, 4);
    joined += ';';
    AppendField(joined, angles.elevation, 4);
    joined += ';';
    AppendField(joined, angles.distance, 5);
    joined += ';';
    return LookAnglesText(std::move(joined));
}
