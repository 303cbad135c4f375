#include "path_figures.h"

#include <cmath>

#include "motion_prediction.h"

namespace {

// A first cut: the common view is stepped through and the Doppler shift
// taken over one second of flight.
constexpr double kStepSeconds = 30;

std::optional<TMotion> MotionOf(const AircraftRecord& a)
{
    if (!a.groundSpeed || !a.track || !std::isfinite(*a.groundSpeed) || !std::isfinite(*a.track))
        return std::nullopt;
    return TMotion{0.0, *a.groundSpeed, *a.track, a.verticalRate.value_or(0.0)};
}

} // namespace

PathGeometry::PathGeometry(const PathLine& line, const TGeoPos& own, const TGeoPos& dx, double minElevation,
                           double frequencyHz)
    : line_(line), own_(own), dx_(dx), ownFrame_(own.lat, own.lon, own.height), dxFrame_(dx.lat, dx.lon, dx.height),
      minElevation_(minElevation), frequencyHz_(frequencyHz)
{
}

PathFigures PathGeometry::FiguresOf(const AircraftRecord& a) const
{
    PathFigures f;
    f.dx = dxFrame_.LookAt(a.latitude, a.longitude, a.altitude);
    f.seenFromBoth = a.elevation >= minElevation_ && f.dx.elevation >= minElevation_;
    const PathOffset offset = line_.OffsetOf(a.latitude, a.longitude);
    f.crossTrackKm = offset.crossTrack / 1000.0;
    f.alongTrackKm = offset.alongTrack / 1000.0;

    const std::optional<TMotion> motion = MotionOf(a);
    if (!motion)
        return f;
    const TGeoPos start{a.latitude, a.longitude, a.altitude};
    auto at = [&](double t) { return PredictPosition(start, motion, t, kPathHorizonSeconds).position; };

    const double toward = motion->groundSpeed * std::cos(DegToRad(motion->track - offset.towardPath));
    f.crossing = Crossing::MovingAway;
    if (std::fabs(offset.crossTrack) < 1.0) {
        f.crossing = Crossing::Ahead;
    } else if (toward > 0 && std::fabs(offset.crossTrack) / toward <= kPathHorizonSeconds) {
        f.crossing = Crossing::Ahead;
        f.crossingSeconds = std::fabs(offset.crossTrack) / toward;
    }

    if (f.seenFromBoth) {
        auto seen = [&](double t) {
            const TGeoPos p = at(t);
            return ownFrame_.LookAt(p.lat, p.lon, p.height).elevation >= minElevation_ &&
                   dxFrame_.LookAt(p.lat, p.lon, p.height).elevation >= minElevation_;
        };
        double inside = 0;
        double outside = -1;
        for (double t = kStepSeconds; t <= kPathHorizonSeconds; t += kStepSeconds) {
            if (!seen(t)) {
                outside = t;
                break;
            }
            inside = t;
        }
        if (outside < 0) {
            f.commonViewSeconds = kPathHorizonSeconds;
        } else {
            while (outside - inside > 0.5) {
                const double mid = (inside + outside) / 2;
                (seen(mid) ? inside : outside) = mid;
            }
            f.commonViewSeconds = inside;
        }
    }

    if (frequencyHz_ > 0) {
        auto sum = [&](double t) {
            const TGeoPos p = at(t);
            return ownFrame_.LookAt(p.lat, p.lon, p.height).distance + dxFrame_.LookAt(p.lat, p.lon, p.height).distance;
        };
        const double rate = (sum(1.0) - sum(0.0)) * 1000.0; // km over one second, in m/s
        f.dopplerHz = -frequencyHz_ / kSpeedOfLight * rate;
    }
    return f;
}
