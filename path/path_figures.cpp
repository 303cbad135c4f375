#include "path_figures.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "earth_vectors.h"
#include "refraction.h"
#include "ellipsoid_geodesic.h"
#include "motion_bounds.h"
#include "rough_angle.h"

namespace {

using geodesic::kA;
using geodesic::kE2;
using namespace earth_vectors;

// Closer than this to the path counts as on it, metres.
constexpr double kOnPath = 1.0;
// The crossing's secant steps: the last one is this short, seconds.
constexpr double kCrossingLastStep = 1.0;
constexpr int kMostCrossingSteps = 8;
// The common view's bracket is closed to this, seconds.
constexpr double kExitSettledSeconds = 0.25;
constexpr int kMostExitSteps = 40;
constexpr int kMostExitNewtonSteps = 6;
// A Newton step this short is the last, seconds: the elevation bends too
// little over it to leave more than a few hundredths of a second.
constexpr double kExitLastStep = 5.0;
// The sine of the elevation by which the other end's must clear its limit,
// carried over the last step, to need no look of its own: about 0.0006
// degrees, a hundred times what 5 s of curvature can move it.
constexpr double kClearOfLimit = 1e-5;
// When Newton's steps stray, the bracket starts this wide at the guess (the
// closed form is off by about a percent) and grows fourfold until it holds
// the exit.
constexpr double kExitFirstStepShare = 0.01;
constexpr double kExitFirstStepSeconds = 2.0;
constexpr double kMetresPerKilometre = 1000.0;
constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;
// The profile's search: a span is passed when its lower end clears the
// highest point over its azimuths by this much less, degrees (a thousandth
// of an arc second over what the floor's exit leaves); spans this short are
// not split further, seconds; regula falsi stops at this bracket, seconds.
constexpr double kProfileSlack = 1e-7;
constexpr double kProfileShortestSpan = 0.25;
constexpr double kProfileSettledSeconds = 0.02;
constexpr int kMostProfileSteps = 40;
constexpr int kMostProfileNewtonSteps = 4;
// A secant's guess this close to a span's end is moved in, so that a split
// always takes a share off.
constexpr double kProfileLeastShare = 0.1;

// Earth-centred position of the point whose ellipsoid normal is `up` (its
// geodetic latitude's and longitude's unit vector), `height` above it.
void PointAt(const double* up, double height, double* p)
{
    const double n = kA / std::sqrt(1 - kE2 * up[2] * up[2]);
    p[0] = (n + height) * up[0];
    p[1] = (n + height) * up[1];
    p[2] = (n * (1 - kE2) + height) * up[2];
}

void Radii(double sinLat, double& meridian, double& primeVertical)
{
    const double w2 = 1 - kE2 * sinLat * sinLat;
    primeVertical = kA / std::sqrt(w2);
    meridian = primeVertical * (1 - kE2) / w2;
}

// Sine of the elevation of `p` seen from the station at `at` with normal
// `up`, and its rate of change for a velocity `v`.
double SineAndRate(const double* at, const double* up, const double* p, const double* v, double& rateOfChange)
{
    const double d[3] = {p[0] - at[0], p[1] - at[1], p[2] - at[2]};
    const double length = Norm(d);
    if (!(length > 0)) {
        rateOfChange = 0;
        return 1.0;
    }
    const double inverse = 1 / length;
    const double sine = Dot(d, up) * inverse;
    rateOfChange = (Dot(v, up) - sine * Dot(v, d) * inverse) * inverse;
    return sine;
}

} // namespace

// The aircraft's great circle: at time t its normal is
// start cos(rate t) + onward sin(rate t), as PredictPosition has it.
struct PathGeometry::Flight {
    double start[3];
    double onward[3];
    double rate;         // radians per second
    double height;       // metres at t = 0
    double verticalRate; // metres per second

    void UpAt(double t, double* up) const
    {
        const double c = std::cos(rate * t);
        const double s = std::sin(rate * t);
        for (int k = 0; k < 3; ++k)
            up[k] = start[k] * c + onward[k] * s;
    }

    PathLine::GroundPoint GroundAt(double t) const
    {
        double up[3];
        UpAt(t, up);
        const double horizontal = std::sqrt(up[0] * up[0] + up[1] * up[1]);
        if (horizontal == 0)
            return {0.0, up[2], 1.0, 0.0};
        const double scale = 1 / horizontal;
        return {horizontal, up[2], up[0] * scale, up[1] * scale};
    }

    // Sine of the elevation seen from `end` at time t.
    double SineOfElevation(const End& end, double t) const
    {
        double up[3], p[3];
        UpAt(t, up);
        PointAt(up, height + verticalRate * t, p);
        const double d[3] = {p[0] - end.at[0], p[1] - end.at[1], p[2] - end.at[2]};
        const double length = Norm(d);
        return length > 0 ? Dot(d, end.up) / length : 1.0;
    }

    // The aircraft's Earth-centred position and velocity at time t. The
    // prime vertical's radius changes along the way too: left out, it would
    // tilt the velocity by up to 1 m/s, a twentieth of the elevation's rate
    // of change at the horizon.
    void StateAt(double t, double* p, double* v) const
    {
        const double c = std::cos(rate * t);
        const double s = std::sin(rate * t);
        double up[3], along[3];
        for (int k = 0; k < 3; ++k) {
            up[k] = start[k] * c + onward[k] * s;
            along[k] = rate * (onward[k] * c - start[k] * s);
        }
        const double h = height + verticalRate * t;
        const double w2 = 1 - kE2 * up[2] * up[2];
        const double n = kA / std::sqrt(w2);
        const double nRate = n * kE2 * up[2] * along[2] / w2;
        const double scale[3] = {n + h, n + h, n * (1 - kE2) + h};
        const double scaleRate[3] = {nRate + verticalRate, nRate + verticalRate, nRate * (1 - kE2) + verticalRate};
        for (int k = 0; k < 3; ++k) {
            p[k] = scale[k] * up[k];
            v[k] = scale[k] * along[k] + scaleRate[k] * up[k];
        }
    }
};

PathGeometry::End PathGeometry::EndAt(const TGeoPos& place, const EndSight& sight)
{
    End end{};
    end.sight = &sight;
    double floor = sight.minElevation;
    if (sight.horizon) {
        floor = std::max(floor, sight.horizon->Lowest());
        end.profiled = sight.horizon->Highest().elevation > floor;
    }
    end.floor = DegToRad(floor);
    end.sinFloor = std::sin(end.floor);
    end.cosFloor = std::cos(end.floor);
    const double phi = DegToRad(place.lat);
    const double lambda = DegToRad(place.lon);
    end.up[0] = std::cos(phi) * std::cos(lambda);
    end.up[1] = std::cos(phi) * std::sin(lambda);
    end.up[2] = std::sin(phi);
    end.height = place.height;
    PointAt(end.up, end.height, end.at);
    EastNorth(end.up, end.east, end.north);
    double meridian, primeVertical;
    Radii(end.up[2], meridian, primeVertical);
    end.meridianCurvature = 1 / meridian;
    end.primeCurvature = 1 / primeVertical;
    return end;
}

PathGeometry::PathGeometry(const PathLine& line, const TGeoPos& own, const TGeoPos& dx, double minElevation,
                           double frequencyHz, PathSight sight)
    : line_(line), dxFrame_(dx.lat, dx.lon, dx.height), sight_(std::move(sight)),
      ownSight_{minElevation, sight_.ownHorizon.get(), RefractionLiftPerMetre(sight_.refraction)},
      dxSight_{minElevation, sight_.dxHorizon.get(), RefractionLiftPerMetre(sight_.refraction)},
      refraction_(sight_.refraction), liftPerMetre_(RefractionLiftPerMetre(sight_.refraction)),
      own_(EndAt(own, ownSight_)), dx_(EndAt(dx, dxSight_)), frequencyHz_(frequencyHz)
{
}

double PathGeometry::FloorMargin(const End& end, const double* p, const double* v, double& rateOfChange) const
{
    if (liftPerMetre_ == 0)
        return SineAndRate(end.at, end.up, p, v, rateOfChange) - end.sinFloor;
    const double d[3] = {p[0] - end.at[0], p[1] - end.at[1], p[2] - end.at[2]};
    const double length = Norm(d);
    double sineRate = 0;
    const double sine = SineAndRate(end.at, end.up, p, v, sineRate);
    const double cosine = std::sqrt(std::max(1e-12, 1 - sine * sine));
    const double lengthRate = length > 0 ? Dot(v, d) / length : 0.0;
    rateOfChange = sineRate / cosine + liftPerMetre_ * lengthRate;
    return std::asin(std::clamp(sine, -1.0, 1.0)) + liftPerMetre_ * length - end.floor;
}

double PathGeometry::FloorMarginAt(const End& end, const Flight& flight, double t) const
{
    double p[3], v[3], unused = 0;
    flight.StateAt(t, p, v);
    return FloorMargin(end, p, v, unused);
}

// The aircraft from one end at one time: its apparent elevation and azimuth,
// degrees, and how far it clears that end's limit there.
struct PathGeometry::Sighting {
    double t;
    double apparent;
    double azimuth;
    double clearance;
    double rate; // of the clearance, degrees per second
};

PathGeometry::Sighting PathGeometry::SightAt(const End& end, const Flight& flight, double t) const
{
    double p[3], v[3];
    flight.StateAt(t, p, v);
    const double d[3] = {p[0] - end.at[0], p[1] - end.at[1], p[2] - end.at[2]};
    const double length = Norm(d);
    Sighting s;
    s.t = t;
    if (!(length > 0)) {
        s.apparent = 90;
        s.azimuth = 0;
        s.clearance = 90 - end.sight->Limit(0);
        s.rate = 0;
        return s;
    }
    const double inverse = 1 / length;
    const double sine = std::clamp(Dot(d, end.up) * inverse, -1.0, 1.0);
    const double lengthRate = Dot(v, d) * inverse;
    const double sineRate = (Dot(v, end.up) - sine * lengthRate) * inverse;
    const double cosine = std::sqrt(std::max(1e-12, 1 - sine * sine));
    s.apparent = (std::asin(sine) + liftPerMetre_ * length) * kDegreesPerRadian;
    const double east = Dot(d, end.east), north = Dot(d, end.north);
    double azimuth = RoughAngle(east, north) * kDegreesPerRadian;
    s.azimuth = azimuth < 0 ? azimuth + 360.0 : azimuth;
    const double limit = end.sight->Limit(s.azimuth);
    s.clearance = s.apparent - limit;
    // The limit's slope where the profile, not the lowest elevation, sets it.
    const double across = east * east + north * north;
    const double azimuthRate =
        across > 0 ? (north * Dot(v, end.east) - east * Dot(v, end.north)) / across * kDegreesPerRadian : 0.0;
    const double slope = limit > end.sight->minElevation ? end.sight->horizon->SlopeAt(s.azimuth) : 0.0;
    s.rate = (sineRate / cosine + liftPerMetre_ * lengthRate) * kDegreesPerRadian - slope * azimuthRate;
    return s;
}

PathGeometry::Sighting PathGeometry::CrossingIn(const End& end, const Flight& flight, Sighting lo, Sighting hi) const
{
    // Newton's steps from the hidden end, while they stay in the bracket:
    // within one stretch of the profile the clearance is smooth, and the
    // hidden end mostly lies close to the crossing.
    Sighting at = hi;
    for (int step = 0; step < kMostProfileNewtonSteps && at.rate < 0; ++step) {
        const double next = at.t - at.clearance / at.rate;
        if (!(next > lo.t && next < hi.t))
            break;
        const bool last = std::fabs(next - at.t) < kProfileSettledSeconds;
        at = SightAt(end, flight, next);
        (at.clearance >= 0 ? lo : hi) = at;
        if (last || hi.t - lo.t <= kProfileSettledSeconds) {
            lo.t = at.t;
            return lo;
        }
    }
    // Regula falsi (Illinois) from a clear time to a hidden one.
    double valueLo = lo.clearance, valueHi = hi.clearance;
    int stale = 0;
    for (int step = 0; step < kMostProfileSteps && hi.t - lo.t > kProfileSettledSeconds; ++step) {
        const Sighting probe = SightAt(end, flight, lo.t + (hi.t - lo.t) * valueLo / (valueLo - valueHi));
        if (probe.clearance >= 0) {
            lo = probe;
            valueLo = probe.clearance;
            if (stale == -1)
                valueHi /= 2;
            stale = -1;
        } else {
            hi = probe;
            valueHi = probe.clearance;
            if (stale == 1)
                valueLo /= 2;
            stale = 1;
        }
    }
    lo.t += (hi.t - lo.t) * valueLo / (valueLo - valueHi);
    return lo;
}

std::optional<double> PathGeometry::FirstHidden(const End& end, const Flight& flight, const Sighting& from,
                                                const Sighting& to) const
{
    const HorizonProfile& profile = *end.sight->horizon;
    const double minElevation = end.sight->minElevation;
    struct Span {
        Sighting from, to;
    };
    // The spans still to look at, the earliest on top. Each split takes at
    // least a share of kProfileLeastShare off a span, and spans shorter than
    // kProfileShortestSpan are not split, which bounds the depth.
    Span stack[96];
    std::size_t top = 0;
    stack[top++] = {from, to};
    while (top > 0) {
        const Span span = stack[--top];
        const double highest = std::max(minElevation, profile.HighestBetween(span.from.azimuth, span.to.azimuth));
        // The elevation seen from a station has no dip between two times
        // along a flight: its lowest is at one end of the span.
        if (std::min(span.from.apparent, span.to.apparent) >= highest - kProfileSlack)
            continue;
        const double limitFrom = span.from.apparent - span.from.clearance;
        const double limitTo = span.to.apparent - span.to.clearance;
        // Clear at one end, hidden at the other, the profile no higher
        // between: the crossing is the one.
        if (span.to.clearance < 0 && highest <= std::max(limitFrom, limitTo) + kProfileSlack)
            return CrossingIn(end, flight, span.from, span.to).t;
        if (span.to.t - span.from.t <= kProfileShortestSpan) {
            if (span.to.clearance < 0)
                return CrossingIn(end, flight, span.from, span.to).t;
            continue;
        }
        // Split: at the secant's guess when the span ends hidden, in the
        // middle otherwise.
        double share = 0.5;
        if (span.to.clearance < 0)
            share = std::clamp(span.from.clearance / (span.from.clearance - span.to.clearance), kProfileLeastShare,
                               1 - kProfileLeastShare);
        const Sighting middle = SightAt(end, flight, span.from.t + (span.to.t - span.from.t) * share);
        if (middle.clearance >= 0 && top < std::size(stack))
            stack[top++] = {middle, span.to};
        if (top < std::size(stack))
            stack[top++] = {span.from, middle};
    }
    return std::nullopt;
}

double PathGeometry::HorizonExit(const End& end, const Flight& flight, double until, const TLookAngles& now) const
{
    // Now, from the look angles the seen test took.
    Sighting start{};
    start.apparent = now.elevation + now.distance * kMetresPerKilometre * liftPerMetre_ * kDegreesPerRadian;
    start.azimuth = now.azimuth;
    start.clearance = start.apparent - end.sight->Limit(now.azimuth);
    if (start.clearance < 0)
        return 0;
    const Sighting last = SightAt(end, flight, until);
    if (last.clearance >= 0)
        return FirstHidden(end, flight, start, last).value_or(until);
    // Hidden at the end: a crossing found first, the shortest way, and then
    // only the flight before it searched for an earlier one. Near the
    // crossing the profile mostly runs one way, which passes long spans.
    const Sighting crossing = CrossingIn(end, flight, start, last);
    return FirstHidden(end, flight, start, crossing).value_or(crossing.t);
}

double PathGeometry::ExitGuess(const End& end, const Flight& flight) const
{
    // cos of the central angle: rho cos(rate t - phase).
    const double along = Dot(end.up, flight.start);
    const double across = Dot(end.up, flight.onward);
    const double rho = std::sqrt(along * along + across * across);
    if (flight.rate <= 0 || rho == 0)
        return kPathHorizonSeconds;
    // The station's sphere: the normal section's radius towards the aircraft.
    double horizontal[3];
    for (int k = 0; k < 3; ++k)
        horizontal[k] = flight.start[k] - along * end.up[k];
    const double spread = Dot(horizontal, horizontal);
    const double eastShare = spread > 0 ? Dot(horizontal, end.east) * Dot(horizontal, end.east) / spread : 0.5;
    const double radius = refraction_ / (end.meridianCurvature + eastShare * (end.primeCurvature - end.meridianCurvature));
    const double inverseRho = 1 / rho;
    const double inverseRate = 1 / flight.rate;
    const double cosPhase = along * inverseRho, sinPhase = across * inverseRho;
    // The exit time for the aircraft held at `height`: negative when at that
    // height it is out of view now, past the horizon when it always is.
    auto exitAt = [&](double height) {
        // The central angle theta at which the aircraft stands at the lowest
        // elevation e: (R + h) cos(theta + e) = (R + hs) cos(e).
        const double ratio = std::clamp((radius + end.height) * end.cosFloor / (radius + height), -1.0, 1.0);
        double cosLimit = ratio * end.cosFloor + std::sqrt(1 - ratio * ratio) * end.sinFloor;
        // On the effective Earth the same arc is k times shorter an angle.
        if (refraction_ != 1)
            cosLimit = std::cos(std::min(std::numbers::pi, refraction_ * std::acos(cosLimit)));
        if (along < cosLimit)
            return -1.0;
        const double x = cosLimit * inverseRho;
        if (x <= -1)
            return 2 * kPathHorizonSeconds;
        // rate t = phase + acos(x), as one angle: in view now, it lies in
        // [0, 2 pi).
        const double sinAcos = std::sqrt(std::max(0.0, 1 - x * x));
        double angle = RoughAngle(sinPhase * x + cosPhase * sinAcos, cosPhase * x - sinPhase * sinAcos);
        if (angle < 0)
            angle += 2 * std::numbers::pi;
        return angle * inverseRate;
    };
    const double first = exitAt(flight.height);
    if (first < 0)
        return 0;
    if (flight.verticalRate == 0 || first >= kPathHorizonSeconds)
        return std::min(first, kPathHorizonSeconds);
    // Climbing or descending, the limit moves: one secant step on
    // t - exit(h(t)), from 0 and the level exit.
    const double second = std::max(0.0, exitAt(flight.height + flight.verticalRate * first));
    const double denominator = 2 * first - second;
    const double t = denominator > 0 ? first * first / denominator : first;
    return std::clamp(t, 0.0, kPathHorizonSeconds);
}

double PathGeometry::ExitRefined(const End& end, const Flight& flight, double guess, const End* other,
                                 bool& otherInView) const
{
    // Newton's steps from the guess, while the elevation falls through the
    // limit and the steps stay after now; past the horizon they stop there.
    // The other end comes along on the last step: its sine carried over that
    // step, clear of its limit by far more than the step's curvature can
    // move it, says it is still in view then.
    otherInView = false;
    double t = guess;
    for (int step = 0; step < kMostExitNewtonSteps; ++step) {
        double p[3], v[3], rateOfChange = 0;
        flight.StateAt(t, p, v);
        const double value = FloorMargin(end, p, v, rateOfChange);
        if (t >= kPathHorizonSeconds && value >= 0) {
            if (other) {
                double otherRate = 0;
                otherInView = FloorMargin(*other, p, v, otherRate) >= 0;
            }
            return kPathHorizonSeconds;
        }
        if (!(rateOfChange < 0))
            break;
        const double change = -value / rateOfChange;
        const double next = t + change;
        if (next < 0)
            break;
        if (std::fabs(change) < kExitLastStep) {
            const double exit = std::min(next, kPathHorizonSeconds);
            if (other) {
                double otherRate = 0;
                const double otherValue = FloorMargin(*other, p, v, otherRate);
                otherInView = otherValue + otherRate * (exit - t) > kClearOfLimit;
            }
            return exit;
        }
        t = std::min(next, kPathHorizonSeconds);
    }
    return ExitBracketed(end, flight, guess);
}

double PathGeometry::ExitBracketed(const End& end, const Flight& flight, double guess) const
{
    auto value = [&](double t) {
        return liftPerMetre_ == 0 ? flight.SineOfElevation(end, t) - end.sinFloor : FloorMarginAt(end, flight, t);
    };
    if (value(0) < 0)
        return 0;
    double step = std::max(kExitFirstStepSeconds, kExitFirstStepShare * guess);
    double lo, hi, valueLo, valueHi;
    const double atGuess = value(guess);
    if (atGuess >= 0) {
        lo = guess;
        valueLo = atGuess;
        for (;;) {
            if (lo >= kPathHorizonSeconds)
                return kPathHorizonSeconds;
            hi = std::min(kPathHorizonSeconds, lo + step);
            valueHi = value(hi);
            if (valueHi < 0)
                break;
            lo = hi;
            valueLo = valueHi;
            step *= 4;
        }
    } else {
        hi = guess;
        valueHi = atGuess;
        for (;;) {
            lo = std::max(0.0, hi - step);
            valueLo = value(lo);
            if (valueLo >= 0)
                break;
            hi = lo;
            valueHi = valueLo;
            step *= 4;
        }
    }
    // Regula falsi, Illinois: the stale end's value is halved so that the
    // bracket closes from both sides.
    int stale = 0;
    for (int step2 = 0; step2 < kMostExitSteps && hi - lo > kExitSettledSeconds; ++step2) {
        const double t = lo + (hi - lo) * valueLo / (valueLo - valueHi);
        const double at = value(t);
        if (at >= 0) {
            lo = t;
            valueLo = at;
            if (stale == -1)
                valueHi /= 2;
            stale = -1;
        } else {
            hi = t;
            valueHi = at;
            if (stale == 1)
                valueLo /= 2;
            stale = 1;
        }
    }
    return lo + (hi - lo) * valueLo / (valueLo - valueHi);
}

void PathGeometry::CrossingOf(const Flight& flight, const PathLine::Foot& foot, PathFigures& figures) const
{
    figures.crossing = Crossing::MovingAway;
    const double x0 = foot.crossTrack;
    if (std::fabs(x0) < kOnPath) {
        figures.crossing = Crossing::Ahead;
        figures.crossingSeconds = 0;
        return;
    }
    // Towards the path at all: the first step brings it nearer the foot.
    double here[3];
    PointAt(flight.start, 0, here);
    const double toward[3] = {foot.at[0] - here[0], foot.at[1] - here[1], foot.at[2] - here[2]};
    if (!(flight.rate > 0) || Dot(toward, flight.onward) <= 0)
        return;

    // Where its great circle meets the path's, on the sphere of geodetic
    // coordinates: the path's direction there is the tangent's azimuth with
    // north and east scaled by the radii of curvature at the foot.
    const double* footUp = foot.up;
    const double* east = foot.east;
    const double* north = foot.north;
    double meridian, primeVertical;
    Radii(footUp[2], meridian, primeVertical);
    const double n = Dot(foot.tangent, north) / meridian;
    const double e = Dot(foot.tangent, east) / primeVertical;
    double pathDirection[3], pathPole[3], flightPole[3], meet[3];
    for (int k = 0; k < 3; ++k)
        pathDirection[k] = n * north[k] + e * east[k];
    Cross(footUp, pathDirection, pathPole);
    Cross(flight.start, flight.onward, flightPole);
    Cross(flightPole, pathPole, meet);
    if (Norm(meet) == 0)
        return;
    double angle = RoughAngle(Dot(meet, flight.onward), Dot(meet, flight.start));
    if (angle < 0)
        angle += std::numbers::pi;
    double t1 = angle / flight.rate;
    if (t1 > 2 * kPathHorizonSeconds)
        return;

    // Secant steps on the exact cross-track of the predicted positions. A
    // step of under a second is taken unchecked: the secant's slope is off by
    // far less than a percent of it by then.
    double t0 = 0;
    double xPrevious = x0;
    double x1 = line_.ChordTrack(flight.GroundAt(t1));
    for (int step = 0; step < kMostCrossingSteps && x1 != xPrevious; ++step) {
        const double change = -x1 * (t1 - t0) / (x1 - xPrevious);
        t0 = t1;
        xPrevious = x1;
        t1 = std::clamp(t1 + change, 0.0, 2 * kPathHorizonSeconds);
        if (std::fabs(change) < kCrossingLastStep)
            break;
        x1 = line_.ChordTrack(flight.GroundAt(t1));
    }
    if (t1 > 0 && t1 <= kPathHorizonSeconds) {
        figures.crossing = Crossing::Ahead;
        figures.crossingSeconds = t1;
    }
}

PathFigures PathGeometry::FiguresOf(const AircraftRecord& a) const
{
    PathFigures f;
    // The latitude's and longitude's sines and cosines serve the DX's look
    // angles and the ground point alike.
    const ObserverFrame::TargetTrig trig = ObserverFrame::TrigOf(a.latitude, a.longitude);
    f.dx = dxFrame_.LookAt(a.latitude, a.longitude, a.altitude, trig);
    f.seenFromBoth = ownSight_.Sees(a.elevation, a.azimuth, a.distance * kMetresPerKilometre) &&
                     dxSight_.Sees(f.dx.elevation, f.dx.azimuth, f.dx.distance * kMetresPerKilometre);

    const PathLine::GroundPoint ground{trig.cosLat, trig.sinLat, trig.cosLon, trig.sinLon};
    const PathLine::Foot foot = line_.FootOf(ground);
    f.crossTrackKm = foot.crossTrack / kMetresPerKilometre;
    f.alongTrackKm = foot.along / kMetresPerKilometre;

    if (budget_ && f.seenFromBoth)
        f.link = budget_->Of(a.distance * kMetresPerKilometre, f.dx.distance * kMetresPerKilometre, a.category);
    if (!a.groundSpeed || !a.track || !MotionPlausible(a))
        return f;
    const double verticalRate = a.verticalRate.value_or(0.0);

    // The start and the first direction on the sphere of geodetic
    // coordinates, as PredictPosition steps: north by the meridian's radius,
    // east by the prime vertical's, both raised by the height.
    Flight flight{};
    flight.start[0] = ground.cosLat * ground.cosLon;
    flight.start[1] = ground.cosLat * ground.sinLon;
    flight.start[2] = ground.sinLat;
    flight.height = a.altitude;
    flight.verticalRate = verticalRate;
    double east[3], north[3];
    EastNorth(flight.start, east, north);
    double meridian, primeVertical;
    Radii(ground.sinLat, meridian, primeVertical);
    const double track = DegToRad(*a.track);
    const double speed = std::fabs(*a.groundSpeed);
    // A negative ground speed flies backwards.
    const double sense = *a.groundSpeed < 0 ? -1.0 : 1.0;
    const double northRate = sense * std::cos(track) / (meridian + a.altitude);
    const double eastRate = sense * std::sin(track) / (primeVertical + a.altitude);
    const double perMetre = std::sqrt(northRate * northRate + eastRate * eastRate);
    flight.rate = speed * perMetre;
    const double inversePerMetre = perMetre > 0 ? 1 / perMetre : 0.0;
    for (int k = 0; k < 3; ++k)
        flight.onward[k] = (northRate * north[k] + eastRate * east[k]) * inversePerMetre;

    CrossingOf(flight, foot, f);

    if (f.seenFromBoth) {
        const double ownGuess = ExitGuess(own_, flight);
        const double dxGuess = ExitGuess(dx_, flight);
        // The end that loses it first decides; the other only has to be
        // checked still in view then.
        const bool ownFirst = ownGuess <= dxGuess;
        const End& first = ownFirst ? own_ : dx_;
        const End& second = ownFirst ? dx_ : own_;
        bool secondInView = false;
        double exit = ExitRefined(first, flight, std::min(ownGuess, dxGuess), &second, secondInView);
        if (!secondInView && FloorMarginAt(second, flight, exit) < 0) {
            bool unused = false;
            exit = std::min(exit, ExitRefined(second, flight, std::min(exit, std::max(ownGuess, dxGuess)), nullptr,
                                              unused));
        }
        // The profiles hide it no later than the floors do.
        const TLookAngles ownNow{a.azimuth, a.elevation, a.distance};
        if (own_.profiled && exit > 0)
            exit = std::min(exit, HorizonExit(own_, flight, exit, ownNow));
        if (dx_.profiled && exit > 0)
            exit = std::min(exit, HorizonExit(dx_, flight, exit, f.dx));
        f.commonViewSeconds = exit;
    }

    if (frequencyHz_ > 0) {
        double p[3];
        PointAt(flight.start, a.altitude, p);
        double horizontal[3], velocity[3], acceleration[3];
        for (int k = 0; k < 3; ++k) {
            horizontal[k] = *a.groundSpeed * (std::sin(track) * east[k] + std::cos(track) * north[k]);
            velocity[k] = horizontal[k] + verticalRate * flight.start[k];
            // Turning down along the great circle at its angular rate, and
            // the climb's share of the turn (Coriolis-like, 2 h' w).
            acceleration[k] = -flight.rate * speed * flight.start[k] + 2 * verticalRate * perMetre * horizontal[k];
        }
        const double speedSquared = Dot(velocity, velocity);
        double rangeRate = 0, rangeAcceleration = 0;
        for (const End* end : {&own_, &dx_}) {
            const double d[3] = {p[0] - end->at[0], p[1] - end->at[1], p[2] - end->at[2]};
            const double length = Norm(d);
            if (length > 0) {
                const double inverse = 1 / length;
                const double rate = Dot(velocity, d) * inverse;
                rangeRate += rate;
                rangeAcceleration += (speedSquared - rate * rate) * inverse + Dot(acceleration, d) * inverse;
            }
        }
        f.dopplerHz = -frequencyHz_ / kSpeedOfLight * rangeRate;
        f.dopplerRateHzPerS = -frequencyHz_ / kSpeedOfLight * rangeAcceleration;
    }
    return f;
}
