/*
 * Maps sky angles to pixels on the view's disc and back, finds the drawn point nearest a click,
 * and fits the disc into a picture, all on one square-root radius scale.
 */
#include "sky_mapping.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

// The enum's value is the elevation, in degrees, at the disc's centre.
double TopOf(SkyRange range) { return static_cast<double>(static_cast<int>(range)); }

double NormalisedAzimuth(double azimuth)
{
    // Example: -450 gives fmod -90, then 270; 725 gives 5.
    double az = std::fmod(azimuth, 360.0);
    if (az < 0)
        az += 360.0;
    // fmod of a tiny negative number plus 360 rounds up to 360 itself.
    return az >= 360.0 ? 0.0 : az;
}

} // namespace

double SkyRadiusShare(double elevation, SkyRange range)
{
    if (std::isnan(elevation))
        return elevation;
    // Elevation 7.5 with To30 gives share 0.25 and square root 0.5, so the point lies halfway
    // between rim and centre.
    const double share = std::clamp(elevation / TopOf(range), 0.0, 1.0);
    return 1.0 - std::sqrt(share);
}

std::optional<SkyPoint> SkyPointOf(const SkyFrame& frame, double azimuth, double elevation)
{
    if (!std::isfinite(azimuth) || !std::isfinite(elevation) || !(frame.radius > 0))
        return std::nullopt;
    const double r = frame.radius * SkyRadiusShare(elevation, frame.range);
    const double az = NormalisedAzimuth(azimuth) * kDegree;
    SkyPoint point;
    // sin for x and cos for y put azimuth 90 right of the centre; y is subtracted because screen y
    // grows downward.
    point.x = frame.centreX + r * std::sin(az);
    point.y = frame.centreY - r * std::cos(az);
    point.belowHorizon = elevation < 0;
    point.aboveRange = elevation > TopOf(frame.range);
    return point;
}

std::optional<SkyAngles> SkyAnglesAt(const SkyFrame& frame, double x, double y)
{
    if (!(frame.radius > 0))
        return std::nullopt;
    const double dx = x - frame.centreX;
    const double dy = frame.centreY - y; // north is up
    // A point drawn on the rim may land a rounding error outside it.
    const double distance = std::hypot(dx, dy);
    if (!(distance <= frame.radius * (1.0 + 1e-9)))
        return std::nullopt;
    const double share = std::min(distance / frame.radius, 1.0);
    SkyAngles angles;
    angles.azimuth = share == 0 ? 0.0 : NormalisedAzimuth(std::atan2(dx, dy) / kDegree);
    // The inverse of the radius share: share 0.5 with To30 gives 30 * 0.25 = 7.5 degrees, the same
    // point SkyRadiusShare maps 7.5 to.
    angles.elevation = TopOf(frame.range) * (1.0 - share) * (1.0 - share);
    return angles;
}

std::optional<std::size_t> NearestSkyPoint(const std::vector<SkyPoint>& points, double x, double y, double reach)
{
    std::optional<std::size_t> nearest;
    double best = reach * reach;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double dx = points[i].x - x;
        const double dy = points[i].y - y;
        const double d = dx * dx + dy * dy;
        // A point exactly at `reach` is accepted; the strict less-than keeps the earlier index
        // when distances tie.
        if (d <= best && (!nearest || d < best)) {
            nearest = i;
            best = d;
        }
    }
    return nearest;
}

void FitSkyFrame(SkyFrame& frame, double width, double height, double margin)
{
    const double side = std::min(width, height);
    frame.centreX = width / 2.0;
    frame.centreY = height / 2.0;
    // A margin of half the smaller side or more gives radius 0, and SkyPointOf then draws nothing.
    frame.radius = std::max(0.0, side / 2.0 - margin);
}
