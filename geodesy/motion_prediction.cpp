/*
 * Extrapolates a reported aircraft position along its track. Missing, non-finite or too-old motion
 * holds the last position. Otherwise the travelled distance becomes north and east angles, scaled
 * by the ellipsoid's radii of curvature at the start. The spherical direct formulas then turn that
 * angle and bearing into the new latitude and longitude.
 */
#include "motion_prediction.h"

#include <algorithm>
#include <cmath>

namespace {

double WrapLongitude(double lon)
{
    // Into -180 <= lon < 180; remainder keeps the digits of small values.
    double wrapped = std::remainder(lon, 360.0);
    // remainder(180, 360) is 180 because the tie rounds to quotient 0; this turns it into -180.
    if (wrapped >= 180.0)
        wrapped -= 360.0;
    return wrapped;
}

TPrediction Held(const TGeoPos& last, PredictionKind kind)
{
    return {{last.lat, WrapLongitude(last.lon), last.height}, kind, 0.0};
}

} // namespace

TPrediction PredictPosition(const TGeoPos& last, const std::optional<TMotion>& motion, double atTime,
                            double maxSeconds)
{
    if (!motion || !std::isfinite(motion->positionTime) || !std::isfinite(motion->groundSpeed) ||
        !std::isfinite(motion->track) || !std::isfinite(motion->verticalRate) || !std::isfinite(atTime))
        return Held(last, PredictionKind::HeldNoMotion);
    // A position time after atTime counts as zero elapsed seconds.
    const double elapsed = std::max(atTime - motion->positionTime, 0.0);
    // Written negated so that a NaN maxSeconds also holds the position.
    if (!(elapsed <= maxSeconds))
        return Held(last, PredictionKind::HeldTooOld);

    const double lat = DegToRad(last.lat);
    const double sinLat = std::sin(lat);
    const double cosLat = std::cos(lat);
    const double w2 = 1.0 - wgs84::kEccentricitySquared * sinLat * sinLat;
    const double primeVertical = wgs84::kEquatorialRadius / std::sqrt(w2);
    // Meridian radius M = N(1 - e^2)/w2; at the equator N = a = 6378137 m and M is about 6335439
    // m.
    const double meridian = primeVertical * (1.0 - wgs84::kEccentricitySquared) / w2;

    const double distance = motion->groundSpeed * elapsed;
    const double track = DegToRad(motion->track);
    // The step as angles on the fitted sphere, north and east.
    const double north = distance * std::cos(track) / (meridian + last.height);
    const double east = distance * std::sin(track) / (primeVertical + last.height);
    const double angle = std::hypot(north, east);
    const double bearing = std::atan2(east, north);

    // Clamped because rounding can push the sine a few ulps past +-1, where asin has no value.
    const double sinLat2 = std::clamp(sinLat * std::cos(angle) + cosLat * std::sin(angle) * std::cos(bearing), -1.0, 1.0);
    const double lat2 = std::asin(sinLat2);
    // atan2 keeps the quadrant, so a step past a pole gives a longitude change near 180 degrees.
    const double dLon = std::atan2(std::sin(bearing) * std::sin(angle) * cosLat, std::cos(angle) - sinLat * sinLat2);

    TPrediction result;
    result.position.lat = RadToDeg(lat2);
    result.position.lon = WrapLongitude(last.lon + RadToDeg(dLon));
    result.position.height = last.height + motion->verticalRate * elapsed;
    result.kind = PredictionKind::Extrapolated;
    result.seconds = elapsed;
    return result;
}
