// What each end sees: horizon profiles and refraction in the seen test and
// the time in common view. The expected times come from stepping the
// program's motion model second by second with the look angles of both ends
// and a reference profile and lift written out here; nothing shares the
// figures' arithmetic. Builds for Windows too.
#include "path_figures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <random>
#include <stdexcept>
#include <vector>

#include "look_angles.h"
#include "motion_prediction.h"
#include "refraction.h"

namespace {

// About 430 km west to east at 50 degrees north: the DX lies at about 94
// degrees from the own end, the own end at about 270 from the DX.
constexpr TGeoPos kOwn{50.0, 2.0, 120.0};
constexpr TGeoPos kDx{50.0, 8.0, 450.0};

struct Motion {
    double groundSpeed, track, verticalRate;
};

AircraftRecord Aircraft(double lat, double lon, double altitude, std::optional<Motion> motion)
{
    AircraftRecord a;
    a.number = 1;
    a.latitude = lat;
    a.longitude = lon;
    a.altitude = altitude;
    const TLookAngles look = LookAngleValues(kOwn.lat, kOwn.lon, kOwn.height, lat, lon, altitude);
    a.azimuth = look.azimuth;
    a.elevation = look.elevation;
    a.distance = look.distance;
    if (motion) {
        a.positionTime = 0.0;
        a.groundSpeed = motion->groundSpeed;
        a.track = motion->track;
        a.verticalRate = motion->verticalRate;
    }
    return a;
}

PathGeometry Geometry(double minElevation, PathSight sight)
{
    PathRefusal why = PathRefusal::None;
    const std::optional<PathLine> line = PathLine::Between(kOwn, kDx, why);
    if (!line)
        throw std::runtime_error("the fixture's path is refused");
    return PathGeometry(*line, kOwn, kDx, minElevation, 0.0, std::move(sight));
}

using Points = std::vector<HorizonPoint>;

std::shared_ptr<const HorizonProfile> Profile(const Points& points)
{
    return std::make_shared<const HorizonProfile>(points);
}

// A flat horizon at `base` with one peak: rising from `from` to `top` at
// its middle and back down by `to`, degrees.
Points Peak(double base, double from, double to, double top)
{
    return {{0, base}, {from, base}, {(from + to) / 2, top}, {to, base}, {359, base}};
}

// The reference: the profile by a plain walk around the circle.
double ReferenceHorizon(const Points& points, double azimuth)
{
    Points sorted = points;
    std::sort(sorted.begin(), sorted.end(), [](auto& a, auto& b) { return a.azimuth < b.azimuth; });
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const HorizonPoint& west = sorted[i];
        const HorizonPoint& east = sorted[(i + 1) % sorted.size()];
        const double span = std::fmod(east.azimuth - west.azimuth + 360.0, 360.0);
        const double into = std::fmod(azimuth - west.azimuth + 360.0, 360.0);
        if (into <= span)
            return west.elevation + (east.elevation - west.elevation) * into / span;
    }
    throw std::logic_error("no stretch holds the azimuth");
}

// Apparent = geometric + d/(2R) (1 - 1/k), in degrees, d the distance.
double ReferenceLift(double distanceKm, double k)
{
    return distanceKm * 1000.0 / (2 * 6371000.0) * (1 - 1 / k) * 180.0 / std::numbers::pi;
}

struct End {
    TGeoPos place;
    const Points* horizon;
};

bool ReferenceSees(const End& end, const TGeoPos& p, double minElevation, double k)
{
    const TLookAngles look = LookAngleValues(end.place.lat, end.place.lon, end.place.height, p.lat, p.lon, p.height);
    double limit = minElevation;
    if (end.horizon)
        limit = std::max(limit, ReferenceHorizon(*end.horizon, look.azimuth));
    return look.elevation + ReferenceLift(look.distance, k) >= limit;
}

TGeoPos At(const AircraftRecord& a, double t)
{
    const TMotion motion{0.0, *a.groundSpeed, *a.track, a.verticalRate.value_or(0.0)};
    return PredictPosition({a.latitude, a.longitude, a.altitude}, motion, t, 1e9).position;
}

// The first second at which either end loses it, then halved to a
// millisecond; the horizon of the figures when none does.
double SteppedCommonView(const AircraftRecord& a, double minElevation, const Points* own, const Points* dx,
                         double k = 1)
{
    auto inside = [&](double t) {
        const TGeoPos p = At(a, t);
        return ReferenceSees({kOwn, own}, p, minElevation, k) && ReferenceSees({kDx, dx}, p, minElevation, k);
    };
    for (double t = 1; t <= kPathHorizonSeconds; t += 1) {
        if (inside(t))
            continue;
        double lo = t - 1, hi = t;
        while (hi - lo > 1e-3) {
            const double mid = (lo + hi) / 2;
            (inside(mid) ? lo : hi) = mid;
        }
        return (lo + hi) / 2;
    }
    return kPathHorizonSeconds;
}

struct SeenCase {
    const char* name;
    double lat, lon, altitude;
    Points own, dx; // empty: no profile
    bool seen;
};

// The middle of the path at 10 km stands at about 1.7 degrees from both ends,
// at azimuth 89 from the own end and 271 from the DX.
TEST(PathSight, APeakAtEitherEndHidesWhatItStandsBefore)
{
    const SeenCase cases[] = {
        {"no profiles", 50.0, 5.0, 10000, {}, {}, true},
        {"behind a 3-degree peak at the own end only", 50.0, 5.0, 10000, Peak(0, 80, 104, 3), {}, false},
        {"behind a 3-degree peak at the DX end only", 50.0, 5.0, 10000, {}, Peak(0, 256, 280, 3), false},
        {"the own end's peak in another direction", 50.0, 5.0, 10000, Peak(0, 180, 220, 8), {}, true},
        {"a low ridge it clears", 50.0, 5.0, 10000, Peak(0.5, 80, 104, 1.2), Peak(0.5, 256, 280, 1.2), true},
        {"a peak across north, at the own end", 53.5, 2.0, 10000, Points{{350, 0}, {0, 5}, {10, 0}}, {}, false},
        {"a horizon below 0, aircraft below 0", 50.0, 5.0, 3000, Points{{0, -2}, {180, -2}}, {}, true},
    };
    for (const SeenCase& c : cases) {
        SCOPED_TRACE(c.name);
        PathSight sight;
        if (!c.own.empty())
            sight.ownHorizon = Profile(c.own);
        if (!c.dx.empty())
            sight.dxHorizon = Profile(c.dx);
        const double minElevation = c.own.size() == 2 ? -1.0 : 0.0;
        const AircraftRecord a = Aircraft(c.lat, c.lon, c.altitude, Motion{230, 0, 0});
        const PathFigures f = Geometry(minElevation, sight).FiguresOf(a);
        const TGeoPos p{a.latitude, a.longitude, a.altitude};
        const bool reference = ReferenceSees({kOwn, c.own.empty() ? nullptr : &c.own}, p, minElevation, 1) &&
                               ReferenceSees({kDx, c.dx.empty() ? nullptr : &c.dx}, p, minElevation, 1);
        ASSERT_EQ(reference, c.seen) << "fixture: the case does not stand where it says";
        EXPECT_EQ(f.seenFromBoth, c.seen);
        EXPECT_EQ(f.commonViewSeconds.has_value(), c.seen);
    }
}

struct FlightCase {
    const char* name;
    double lat, lon, altitude;
    Motion motion;
    Points own, dx;
    double minElevation = 0;
};

// Seen now; the time left ends where a profile first hides it, even when
// it comes out again behind the peak.
TEST(PathSight, CommonViewEndsWhereAProfileFirstHidesIt)
{
    const FlightCase cases[] = {
        // Northward across the own end's view: azimuth falls from 89 through
        // the peak at 60-80, behind which it would reappear.
        {"dips behind a peak at the own end and comes out again", 50.0, 5.0, 10000, {240, 0, 0},
         Peak(0, 60, 80, 2.5), {}},
        {"flies into rising ground at the DX end", 50.0, 5.0, 10000, {240, 180, 0}, {},
         Points{{0, 0}, {200, 0}, {250, 1.5}, {300, 0}}},
        {"both ends profiled, descending", 50.0, 5.0, 11000, {220, 150, -9}, Peak(0.2, 100, 160, 1.6),
         Peak(0.2, 200, 260, 1.4)},
        // 100 km north of the own end at 6.2 degrees, westward: its azimuth
        // runs from 8 across north into the peak there.
        {"a profile across north", 50.9, 2.2, 12000, {250, 280, 0}, Points{{340, 0}, {0, 7}, {20, 0}}, {},
         -1.0},
    };
    for (const FlightCase& c : cases) {
        SCOPED_TRACE(c.name);
        PathSight sight;
        if (!c.own.empty())
            sight.ownHorizon = Profile(c.own);
        if (!c.dx.empty())
            sight.dxHorizon = Profile(c.dx);
        const AircraftRecord a = Aircraft(c.lat, c.lon, c.altitude, c.motion);
        const Points* own = c.own.empty() ? nullptr : &c.own;
        const Points* dx = c.dx.empty() ? nullptr : &c.dx;
        const double plain = SteppedCommonView(a, c.minElevation, nullptr, nullptr);
        const double expected = SteppedCommonView(a, c.minElevation, own, dx);
        ASSERT_LT(expected, plain - 10) << "fixture: the profile does not end the common view";
        const PathFigures f = Geometry(c.minElevation, sight).FiguresOf(a);
        ASSERT_TRUE(f.seenFromBoth);
        ASSERT_TRUE(f.commonViewSeconds);
        EXPECT_NEAR(*f.commonViewSeconds, expected, 0.25);
    }
}

// Hidden now behind the own end's peak, it is not seen and has no time in
// common view; once it has flown out, it is.
TEST(PathSight, FlyingOutFromBehindAPeak)
{
    const Points own = Peak(0, 80, 100, 3);
    PathSight sight;
    sight.ownHorizon = Profile(own);
    const PathGeometry geometry = Geometry(0.0, sight);
    const AircraftRecord hidden = Aircraft(50.0, 5.0, 10000, Motion{240, 0, 0});
    const PathFigures before = geometry.FiguresOf(hidden);
    EXPECT_FALSE(before.seenFromBoth);
    EXPECT_FALSE(before.commonViewSeconds);

    const TGeoPos later = At(hidden, 300);
    const AircraftRecord out = Aircraft(later.lat, later.lon, later.height, Motion{240, *hidden.track, 0});
    ASSERT_LT(out.azimuth, 79) << "fixture: not out from behind the peak yet";
    const PathFigures after = geometry.FiguresOf(out);
    EXPECT_TRUE(after.seenFromBoth);
    ASSERT_TRUE(after.commonViewSeconds);
    EXPECT_NEAR(*after.commonViewSeconds, SteppedCommonView(out, 0.0, &own, nullptr), 0.25);
}

// The standard effective-radius geometry: the elevation of a target at
// height h over a sphere of radius r, `arc` metres along the ground from a
// station at height hs.
double SphereElevation(double r, double hs, double h, double arc)
{
    const double theta = arc / r;
    return std::atan2((r + h) * std::cos(theta) - (r + hs), (r + h) * std::sin(theta)) * 180.0 / std::numbers::pi;
}

// Due east of the own end, 400 km out, at the height that puts it 0.2
// degrees below the geometric horizon.
AircraftRecord BelowTheHorizonAt400Km(double below)
{
    double lo = 0, hi = 30000;
    AircraftRecord a;
    for (int i = 0; i < 80; ++i) {
        const double h = (lo + hi) / 2;
        a = Aircraft(50.0, 2.0 + 400.0 / 71.7, h, Motion{200, 270, 0});
        (a.elevation < -below ? lo : hi) = h;
    }
    return a;
}

TEST(PathSight, RefractionAdmitsAnAircraftJustBelowTheGeometricHorizon)
{
    const AircraftRecord a = BelowTheHorizonAt400Km(0.2);
    ASSERT_NEAR(a.elevation, -0.2, 1e-6);
    ASSERT_NEAR(a.distance, 400.0, 8.0) << "fixture: not 400 km out";

    // The lift against the standard model: the same target over an Earth of
    // radius R and of 4/3 R.
    const double k = 4.0 / 3.0;
    const double r = kMeanEarthRadius;
    const double arc = 400e3;
    const double standard = SphereElevation(k * r, kOwn.height, 10000, arc) - SphereElevation(r, kOwn.height, 10000, arc);
    EXPECT_NEAR(RefractionLift(arc, k), standard, 0.01 * standard);
    EXPECT_NEAR(RefractionLift(400e3, k), 0.45, 0.005);

    // Not seen as it stands; seen with k = 4/3.
    EXPECT_FALSE(Geometry(0.0, {}).FiguresOf(a).seenFromBoth);
    PathSight standardAtmosphere;
    standardAtmosphere.refraction = k;
    const PathFigures f = Geometry(0.0, standardAtmosphere).FiguresOf(a);
    EXPECT_TRUE(f.seenFromBoth);
    // The lift is no more than d/(2R)/4: half a degree down stays hidden.
    EXPECT_FALSE(Geometry(0.0, standardAtmosphere).FiguresOf(BelowTheHorizonAt400Km(0.5)).seenFromBoth);

    // Flying west, it climbs into view of the geometric horizon later; the
    // time it stays in view with refraction is the stepped one of the
    // apparent elevations.
    ASSERT_TRUE(f.commonViewSeconds);
    const double expected = SteppedCommonView(a, 0.0, nullptr, nullptr, k);
    EXPECT_NEAR(*f.commonViewSeconds, expected, 0.25);
}

// Seeded crowds with irregular profiles at both ends and refraction: every
// seen test and every time against the stepped flight.
TEST(PathSight, CrowdsWithProfilesMatchTheSteppedFlight)
{
    std::mt19937 random(11);
    // Smooth hills: a few waves of random phase, sampled every degree.
    auto hills = [&](double base, double size) {
        std::uniform_real_distribution<double> phase(0, 2 * std::numbers::pi);
        const double p1 = phase(random), p2 = phase(random), p3 = phase(random);
        Points points;
        for (int az = 0; az < 360; ++az) {
            const double x = az * std::numbers::pi / 180.0;
            points.push_back({static_cast<double>(az),
                              base + size * (std::sin(3 * x + p1) + 0.6 * std::sin(7 * x + p2) +
                                             0.3 * std::sin(13 * x + p3))});
        }
        return points;
    };
    const Points own = hills(0.3, 0.6), dx = hills(0.2, 0.5);
    for (double k : {1.0, 4.0 / 3.0}) {
        SCOPED_TRACE(testing::Message() << "k = " << k);
        PathSight sight{Profile(own), Profile(dx), k};
        const PathGeometry geometry = Geometry(-0.5, sight);
        std::uniform_real_distribution<double> lat(49.2, 50.8), lon(3.0, 7.0), height(8000, 12000),
            speed(120, 260), track(0, 360), climb(-10, 10);
        int seen = 0, cut = 0;
        for (int i = 0; i < 60; ++i) {
            const AircraftRecord a =
                Aircraft(lat(random), lon(random), height(random), Motion{speed(random), track(random), climb(random)});
            SCOPED_TRACE(testing::Message() << "aircraft " << i << " at " << a.latitude << ", " << a.longitude
                                            << ", " << a.altitude << " m, " << *a.groundSpeed << " m/s, " << *a.track
                                            << ", " << *a.verticalRate << " m/s");
            const TGeoPos p{a.latitude, a.longitude, a.altitude};
            const bool reference = ReferenceSees({kOwn, &own}, p, -0.5, k) && ReferenceSees({kDx, &dx}, p, -0.5, k);
            const PathFigures f = geometry.FiguresOf(a);
            EXPECT_EQ(f.seenFromBoth, reference);
            if (!f.seenFromBoth || !f.commonViewSeconds)
                continue;
            ++seen;
            const double expected = SteppedCommonView(a, -0.5, &own, &dx, k);
            cut += expected < SteppedCommonView(a, -0.5, nullptr, nullptr, k) - 1;
            // An hour out the two flight models part by metres, which where
            // the aircraft grazes a slope of the profile moves the time by
            // tenths of a second.
            EXPECT_NEAR(*f.commonViewSeconds, expected, std::max(0.25, 1e-4 * expected));
        }
        // The crowd holds aircraft seen, and many whose time the hills cut.
        EXPECT_GE(seen, 15);
        EXPECT_GE(cut, 10);
    }
}

} // namespace
