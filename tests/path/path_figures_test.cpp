// The path's refusals and each aircraft's figures against it. The expected
// times come from stepping the program's own motion model (PredictPosition)
// and the look angles of both ends (LookAngleValues) second by second, the
// Doppler shift from a finite difference of the two distances: nothing here
// shares the figures' arithmetic. Builds for Windows too.
#include "path_figures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <stdexcept>

#include "look_angles.h"
#include "motion_prediction.h"

namespace {

// About 430 km west to east at 50 degrees north; the geodesic's middle is on
// 5 degrees east, where it runs due east and the meridian is square to it.
constexpr TGeoPos kOwn{50.0, 2.0, 120.0};
constexpr TGeoPos kDx{50.0, 8.0, 450.0};
constexpr double k2m = 144.3e6; // Hz

struct Motion {
    double groundSpeed, track, verticalRate;
};

AircraftRecord Aircraft(double lat, double lon, double altitude, std::optional<Motion> motion,
                        const TGeoPos& own = kOwn)
{
    AircraftRecord a;
    a.number = 1;
    a.callSign = "TEST1";
    a.latitude = lat;
    a.longitude = lon;
    a.altitude = altitude;
    const TLookAngles look = LookAngleValues(own.lat, own.lon, own.height, lat, lon, altitude);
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

PathLine LineBetween(const TGeoPos& own, const TGeoPos& dx)
{
    PathRefusal why = PathRefusal::Antipodal;
    const std::optional<PathLine> line = PathLine::Between(own, dx, why);
    if (!line)
        throw std::runtime_error("the fixture's path is refused");
    return *line;
}

PathGeometry Geometry(double minElevation = 0.0, double frequencyHz = 0.0, const TGeoPos& own = kOwn,
                      const TGeoPos& dx = kDx)
{
    return PathGeometry(LineBetween(own, dx), own, dx, minElevation, frequencyHz);
}

// Where the aircraft is after `t` seconds, as the program extrapolates.
TGeoPos At(const AircraftRecord& a, double t)
{
    const TMotion motion{0.0, *a.groundSpeed, *a.track, a.verticalRate.value_or(0.0)};
    return PredictPosition({a.latitude, a.longitude, a.altitude}, motion, t, 1e9).position;
}

// The first time in (0, kPathHorizonSeconds] at which `inside` turns false,
// stepped by the second and then halved to a millisecond; nothing when it
// holds throughout.
template <typename Inside>
std::optional<double> FirstChange(Inside inside)
{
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
    return std::nullopt;
}

std::optional<double> SteppedCrossing(const PathLine& line, const AircraftRecord& a)
{
    const bool right = line.OffsetOf(a.latitude, a.longitude).crossTrack > 0;
    return FirstChange([&](double t) {
        const TGeoPos p = At(a, t);
        return (line.OffsetOf(p.lat, p.lon).crossTrack > 0) == right;
    });
}

double SteppedCommonView(const AircraftRecord& a, double minElevation, const TGeoPos& own = kOwn,
                         const TGeoPos& dx = kDx)
{
    const std::optional<double> exit = FirstChange([&](double t) {
        const TGeoPos p = At(a, t);
        return LookAngleValues(own.lat, own.lon, own.height, p.lat, p.lon, p.height).elevation >= minElevation &&
               LookAngleValues(dx.lat, dx.lon, dx.height, p.lat, p.lon, p.height).elevation >= minElevation;
    });
    return exit.value_or(kPathHorizonSeconds);
}

// r1 + r2 in metres after `t` seconds of flight.
double DistanceSum(const AircraftRecord& a, double t)
{
    const TGeoPos p = At(a, t);
    return (LookAngleValues(kOwn.lat, kOwn.lon, kOwn.height, p.lat, p.lon, p.height).distance +
            LookAngleValues(kDx.lat, kDx.lon, kDx.height, p.lat, p.lon, p.height).distance) *
           1000.0;
}

// The time before the report, flown on the reversed track: the same great
// circle, backwards.
AircraftRecord Reversed(AircraftRecord a)
{
    a.track = *a.track + 180.0;
    a.verticalRate = -a.verticalRate.value_or(0.0);
    return a;
}

// -f/c d(r1 + r2)/dt by a central difference over a tenth of a second.
double SteppedDoppler(const AircraftRecord& a, double frequencyHz)
{
    const double h = 0.05;
    return -frequencyHz / kSpeedOfLight * (DistanceSum(a, h) - DistanceSum(Reversed(a), h)) / (2 * h);
}

// -f/c d^2(r1 + r2)/dt^2 by a central second difference over `h` seconds.
double SteppedDopplerRate(const AircraftRecord& a, double frequencyHz, double h = 1.0)
{
    return -frequencyHz / kSpeedOfLight * (DistanceSum(a, h) - 2 * DistanceSum(a, 0) + DistanceSum(Reversed(a), h)) /
           (h * h);
}

bool AllFinite(const PathFigures& f)
{
    return std::isfinite(f.dx.azimuth) && std::isfinite(f.dx.elevation) && std::isfinite(f.dx.distance) &&
           std::isfinite(f.crossTrackKm) && std::isfinite(f.alongTrackKm) && std::isfinite(f.crossingSeconds) &&
           (!f.commonViewSeconds || std::isfinite(*f.commonViewSeconds)) &&
           (!f.dopplerHz || std::isfinite(*f.dopplerHz)) &&
           (!f.dopplerRateHzPerS || std::isfinite(*f.dopplerRateHzPerS));
}

struct RefusalCase {
    const char* name;
    TGeoPos own;
    TGeoPos dx;
    PathRefusal why;
};

TEST(PathLine, RefusesPathsTooShortOrNearlyAntipodal)
{
    const RefusalCase cases[] = {
        {"the same place", kOwn, kOwn, PathRefusal::ZeroLength},
        {"800 m apart", {50.0, 2.0, 0}, {50.0072, 2.0, 0}, PathRefusal::ZeroLength},
        {"1.2 km apart", {50.0, 2.0, 0}, {50.0108, 2.0, 0}, PathRefusal::None},
        {"just under the longest, on the equator", {0, 0, 0}, {0, 170.0, 0}, PathRefusal::None},
        {"just over the longest, on the equator", {0, 0, 0}, {0, 171.0, 0}, PathRefusal::Antipodal},
        {"antipodes", {46.0, 11.0, 0}, {-46.0, -169.0, 0}, PathRefusal::Antipodal},
        {"nearly antipodal, off the equator", {0.5, 0, 0}, {-0.2, 179.7, 0}, PathRefusal::Antipodal},
        {"pole to pole", {90, 0, 0}, {-90, 0, 0}, PathRefusal::Antipodal},
        {"from a pole", {90, 0, 0}, {80, 45, 0}, PathRefusal::None},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        PathRefusal why = PathRefusal::None;
        const std::optional<PathLine> line = PathLine::Between(c.own, c.dx, why);
        EXPECT_EQ(why, c.why);
        EXPECT_EQ(line.has_value(), c.why == PathRefusal::None);
        if (line) {
            EXPECT_GE(line->Length(), kShortestPath);
            EXPECT_LE(line->Length(), kLongestPath);
            EXPECT_TRUE(std::isfinite(line->OwnAzimuth()) && std::isfinite(line->DxAzimuth()));
        }
    }
}

// The DX end's look angles are those the own end's functions give from the
// DX, and agree with a plain local east-north-up computation.
TEST(PathFigures, DxLookAnglesAreTheDxStationsOwn)
{
    const PathGeometry geometry = Geometry();
    const double places[][3] = {
        {50.0, 5.0, 10000}, {49.2, 7.5, 11000}, {51.5, 9.0, 3000}, {50.0, 8.0, 12000}, {47.0, 12.0, 10500},
    };
    for (const auto& p : places) {
        SCOPED_TRACE(testing::Message() << p[0] << ", " << p[1] << ", " << p[2]);
        const PathFigures f = geometry.FiguresOf(Aircraft(p[0], p[1], p[2], std::nullopt));
        const TLookAngles reference = LookAngleValues(kDx.lat, kDx.lon, kDx.height, p[0], p[1], p[2]);
        EXPECT_NEAR(f.dx.azimuth, reference.azimuth, 1e-9);
        EXPECT_NEAR(f.dx.elevation, reference.elevation, 1e-9);
        EXPECT_NEAR(f.dx.distance, reference.distance, 1e-9);

        // East, north and up at the DX, from the ellipsoid's normal.
        auto ecef = [](double lat, double lon, double h, double* out) {
            const double e2 = wgs84::kEccentricitySquared;
            const double phi = DegToRad(lat), lam = DegToRad(lon);
            const double n = wgs84::kEquatorialRadius / std::sqrt(1 - e2 * std::sin(phi) * std::sin(phi));
            out[0] = (n + h) * std::cos(phi) * std::cos(lam);
            out[1] = (n + h) * std::cos(phi) * std::sin(lam);
            out[2] = (n * (1 - e2) + h) * std::sin(phi);
        };
        double s[3], t[3];
        ecef(kDx.lat, kDx.lon, kDx.height, s);
        ecef(p[0], p[1], p[2], t);
        const double d[3] = {t[0] - s[0], t[1] - s[1], t[2] - s[2]};
        const double phi = DegToRad(kDx.lat), lam = DegToRad(kDx.lon);
        const double east = -std::sin(lam) * d[0] + std::cos(lam) * d[1];
        const double north = -std::sin(phi) * std::cos(lam) * d[0] - std::sin(phi) * std::sin(lam) * d[1] +
                             std::cos(phi) * d[2];
        const double up = std::cos(phi) * std::cos(lam) * d[0] + std::cos(phi) * std::sin(lam) * d[1] +
                          std::sin(phi) * d[2];
        const double range = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        if (range > 20000) {
            // The azimuth is taken about the geocentric radial line: a few
            // hundredths of a degree from the local one at these ranges.
            EXPECT_LT(std::fabs(std::remainder(f.dx.azimuth - RadToDeg(std::atan2(east, north)), 360.0)), 0.05);
        }
        EXPECT_NEAR(f.dx.elevation, RadToDeg(std::asin(up / range)), 1e-5);
        EXPECT_NEAR(f.dx.distance, range / 1000, 1e-4);
    }
}

TEST(PathFigures, SeenFromBothAtTheLimitOfEitherEnd)
{
    // A low aircraft near the DX: the own end sees it lower than the DX.
    const AircraftRecord a = Aircraft(50.2, 6.0, 10000, std::nullopt);
    const double dxElevation = LookAngleValues(kDx.lat, kDx.lon, kDx.height, a.latitude, a.longitude, a.altitude).elevation;
    ASSERT_LT(a.elevation, dxElevation) << "fixture: the own end must see it lower";
    ASSERT_GT(a.elevation, 0.0);
    const double above = std::nextafter(a.elevation, 90.0);
    EXPECT_TRUE(Geometry(a.elevation).FiguresOf(a).seenFromBoth);
    EXPECT_FALSE(Geometry(above).FiguresOf(a).seenFromBoth);

    // And one near the own end, where the DX's elevation is the lower.
    const AircraftRecord b = Aircraft(49.9, 3.2, 10000, std::nullopt);
    const double bDx = LookAngleValues(kDx.lat, kDx.lon, kDx.height, b.latitude, b.longitude, b.altitude).elevation;
    ASSERT_GT(b.elevation, bDx);
    ASSERT_GT(bDx, 0.0);
    EXPECT_TRUE(Geometry(bDx).FiguresOf(b).seenFromBoth);
    EXPECT_FALSE(Geometry(std::nextafter(bDx, 90.0)).FiguresOf(b).seenFromBoth);
    EXPECT_FALSE(Geometry(45.0).FiguresOf(b).seenFromBoth);
}

TEST(PathFigures, NoMotionGivesOnlyThePosition)
{
    const PathGeometry geometry = Geometry(0.0, k2m);
    AircraftRecord noTrack = Aircraft(49.5, 5.0, 10000, Motion{230, 0, 0});
    noTrack.track.reset();
    AircraftRecord noSpeed = Aircraft(49.5, 5.0, 10000, Motion{230, 0, 0});
    noSpeed.groundSpeed.reset();
    AircraftRecord nanSpeed = Aircraft(49.5, 5.0, 10000, Motion{std::numeric_limits<double>::quiet_NaN(), 0, 0});
    AircraftRecord infTrack = Aircraft(49.5, 5.0, 10000, Motion{230, std::numeric_limits<double>::infinity(), 0});
    const AircraftRecord none = Aircraft(49.5, 5.0, 10000, std::nullopt);
    for (const AircraftRecord& a : {noTrack, noSpeed, nanSpeed, infTrack, none}) {
        const PathFigures f = geometry.FiguresOf(a);
        EXPECT_EQ(f.crossing, Crossing::NoMotion);
        EXPECT_EQ(f.crossingSeconds, 0.0);
        EXPECT_FALSE(f.commonViewSeconds);
        EXPECT_FALSE(f.dopplerHz);
        EXPECT_TRUE(f.seenFromBoth);
        EXPECT_NEAR(f.crossTrackKm, geometry.Line().OffsetOf(49.5, 5.0).crossTrack / 1000, 1e-12);
    }
}

struct CrossingCase {
    const char* name;
    TGeoPos own, dx;
    double lat, lon;
    Motion motion;
    bool crosses; // within the horizon
};

// Crossing times against the stepped flight: across, slanting, slow and
// long, over the pole; and those that never cross within the horizon.
TEST(PathFigures, CrossingTimesMatchTheSteppedFlight)
{
    const TGeoPos arcticOwn{80.0, -60.0, 0}, arcticDx{80.0, 0.0, 0};
    const CrossingCase cases[] = {
        {"across, from the south", kOwn, kDx, 49.0, 5.0, {250, 0, 0}, true},
        {"across, from the north", kOwn, kDx, 51.2, 5.0, {240, 180, 0}, true},
        {"slanting", kOwn, kDx, 48.5, 2.0, {230, 60, 0}, true},
        {"slow and long, beyond the DX", kOwn, kDx, 47.0, 11.0, {80, 10, 0}, true},
        {"climbing does not change it", kOwn, kDx, 49.0, 5.0, {250, 0, 15}, true},
        {"over the pole", arcticOwn, arcticDx, 86.0, 150.0, {280, 0, 0}, true},
        {"away", kOwn, kDx, 49.0, 5.0, {250, 180, 0}, false},
        {"along, 20 km off", kOwn, kDx, 49.82, 5.0, {250, 90, 0}, false},
        {"beyond the horizon", kOwn, kDx, 46.0, 5.0, {50, 0, 0}, false},
    };
    for (const CrossingCase& c : cases) {
        SCOPED_TRACE(c.name);
        const PathGeometry geometry(LineBetween(c.own, c.dx), c.own, c.dx, 0.0, 0.0);
        const AircraftRecord a = Aircraft(c.lat, c.lon, 10000, c.motion, c.own);
        const PathFigures f = geometry.FiguresOf(a);
        const std::optional<double> expected = SteppedCrossing(geometry.Line(), a);
        ASSERT_EQ(expected.has_value(), c.crosses) << "fixture";
        if (expected) {
            ASSERT_EQ(f.crossing, Crossing::Ahead);
            EXPECT_NEAR(f.crossingSeconds, *expected, 0.1);
        } else {
            EXPECT_EQ(f.crossing, Crossing::MovingAway);
            EXPECT_EQ(f.crossingSeconds, 0.0);
        }
    }
}

// Low down, where the motion model's speed at the aircraft's height is the
// speed over the ground (at 10 km it is 0.16 % faster than over the ground).
TEST(PathFigures, CrossingSquareOnTakesDistanceOverSpeed)
{
    const PathGeometry geometry = Geometry();
    for (double lat : {48.0, 49.3, 50.9, 52.5}) {
        for (double speed : {120.0, 250.0}) {
            SCOPED_TRACE(testing::Message() << lat << " at " << speed << " m/s");
            const double track = lat < 50 ? 0.0 : 180.0;
            const PathFigures f = geometry.FiguresOf(Aircraft(lat, 5.0, 100, Motion{speed, track, 0}));
            ASSERT_EQ(f.crossing, Crossing::Ahead);
            EXPECT_NEAR(f.crossingSeconds, std::fabs(f.crossTrackKm) * 1000 / speed, 1.0);
        }
    }
    // On the path now: nothing to wait for.
    const PathFigures on = geometry.FiguresOf(Aircraft(kOwn.lat, kOwn.lon, 10000, Motion{250, 0, 0}));
    EXPECT_EQ(on.crossing, Crossing::Ahead);
    EXPECT_EQ(on.crossingSeconds, 0.0);
}

struct CommonViewCase {
    const char* name;
    double lat, lon, altitude;
    Motion motion;
    double minElevation;
};

// The time in common view against the stepped elevations of both ends.
TEST(PathFigures, CommonViewEndsWhereTheSteppedElevationsDrop)
{
    const CommonViewCase cases[] = {
        {"level, south from the middle", 50.0, 5.0, 10000, {250, 180, 0}, 0.0},
        {"level, north, above 1 degree", 50.1, 5.0, 10000, {250, 0, 0}, 1.0},
        {"climbing", 50.0, 5.0, 6000, {230, 200, 12}, 0.0},
        {"descending", 50.0, 5.0, 11000, {220, 150, -9}, 0.5},
        {"towards the DX, whose elevation rises, until the own end loses it", 50.0, 3.2, 11000, {250, 90, 0}, 0.0},
        {"hovering, descending", 50.0, 5.0, 10000, {0, 0, -5}, 0.0},
        {"slow, inside until the horizon", 50.0, 5.0, 10000, {15, 90, 0}, 0.0},
        {"hovering, level", 50.0, 5.0, 10000, {0, 0, 0}, 0.0},
    };
    for (const CommonViewCase& c : cases) {
        SCOPED_TRACE(c.name);
        const AircraftRecord a = Aircraft(c.lat, c.lon, c.altitude, c.motion);
        const PathFigures f = Geometry(c.minElevation).FiguresOf(a);
        ASSERT_TRUE(f.seenFromBoth);
        ASSERT_TRUE(f.commonViewSeconds);
        EXPECT_NEAR(*f.commonViewSeconds, SteppedCommonView(a, c.minElevation), 0.25);
    }
}

TEST(PathFigures, CommonViewOnlyWhenSeenFromBothNow)
{
    // Below the DX's horizon, flying towards it.
    const AircraftRecord a = Aircraft(50.0, -1.5, 9000, Motion{250, 90, 0});
    const PathFigures f = Geometry().FiguresOf(a);
    ASSERT_FALSE(f.seenFromBoth);
    EXPECT_FALSE(f.commonViewSeconds);
}

struct CrowdCase {
    const char* name;
    TGeoPos own, dx;
    double lat, lon; // the middle of the box, degrees
    double latSpan, lonSpan;
};

// Seeded crowds over boxes around paths' middles, climbing, descending and
// level, seen from both ends down to -1 degree: every time against the
// stepped flight. In the Alps, in the Arctic where tracks bend fast and cross
// meridians at a slant, and across 180 degrees of longitude.
TEST(PathFigures, CrowdsMatchTheSteppedFlight)
{
    const CrowdCase crowds[] = {
        {"Alps to France, 700 km", {46.0, 11.0, 650.0}, {49.3, 2.6, 120.0}, 47.7, 6.8, 1.5, 2.2},
        {"Svalbard to Greenland, 720 km", {78.2, 15.6, 30.0}, {81.6, -16.7, 10.0}, 80.5, 0.0, 1.2, 10.0},
        {"Across the date line, 680 km", {52.0, 176.0, 20.0}, {55.0, -175.0, 40.0}, 53.6, 180.0, 1.5, 3.0},
    };
    const double minElevation = -1.0;
    for (const CrowdCase& c : crowds) {
        SCOPED_TRACE(c.name);
        const PathGeometry geometry(LineBetween(c.own, c.dx), c.own, c.dx, minElevation, 0.0);
        ASSERT_NEAR(geometry.Line().OffsetOf(c.lat, c.lon).alongTrack, geometry.Line().Length() / 2, 200e3)
            << "fixture: the box is not around the middle";
        std::mt19937 random(5);
        std::uniform_real_distribution<double> lat(c.lat - c.latSpan, c.lat + c.latSpan),
            lon(c.lon - c.lonSpan, c.lon + c.lonSpan), height(8000, 12000), speed(60, 260), track(0, 360),
            climb(-12, 12);
        int commonViews = 0, crossings = 0;
        for (int i = 0; i < 40; ++i) {
            const AircraftRecord a = Aircraft(lat(random), lon(random), height(random),
                                              Motion{speed(random), track(random), i % 3 ? climb(random) : 0.0}, c.own);
            SCOPED_TRACE(testing::Message() << "aircraft " << i << " at " << a.latitude << ", " << a.longitude << ", "
                                            << a.altitude << " m, " << *a.groundSpeed << " m/s, " << *a.track << ", "
                                            << *a.verticalRate << " m/s");
            const PathFigures f = geometry.FiguresOf(a);
            const std::optional<double> crossing = SteppedCrossing(geometry.Line(), a);
            EXPECT_EQ(f.crossing, crossing ? Crossing::Ahead : Crossing::MovingAway);
            if (crossing && f.crossing == Crossing::Ahead) {
                EXPECT_NEAR(f.crossingSeconds, *crossing, 0.1);
                ++crossings;
            }
            if (f.seenFromBoth) {
                ASSERT_TRUE(f.commonViewSeconds);
                EXPECT_NEAR(*f.commonViewSeconds, SteppedCommonView(a, minElevation, c.own, c.dx), 0.25);
                ++commonViews;
            }
        }
        // Each crowd holds both kinds, in numbers.
        EXPECT_GE(commonViews, 10);
        EXPECT_GE(crossings, 10);
    }
}

struct DopplerCase {
    const char* name;
    double lat, lon;
    Motion motion;
    int sign; // of the shift: +1, -1, or 0 for "near zero"
};

// The latitude at which the path crosses the meridian `lon`.
double PathLatitudeAt(const PathLine& line, double lon)
{
    double north = 55, south = 45;
    while (north - south > 1e-9) {
        const double mid = (north + south) / 2;
        (line.OffsetOf(mid, lon).crossTrack > 0 ? south : north) = mid;
    }
    return (north + south) / 2;
}

TEST(PathFigures, DopplerSignAndSize)
{
    const PathGeometry geometry = Geometry(0.0, k2m);
    const double middle = PathLatitudeAt(geometry.Line(), 5.0);
    ASSERT_NEAR(geometry.Line().OffsetOf(middle, 5.0).alongTrack, geometry.Line().Length() / 2, 1000)
        << "fixture: the middle is not on 5 degrees east";
    const DopplerCase cases[] = {
        {"approaching both ends", 48.5, 5.0, {250, 0, 0}, +1},
        {"receding from both", 48.5, 5.0, {250, 180, 0}, -1},
        {"crossing the middle square on", middle, 5.0, {250, 0, 0}, 0},
        {"crossing the middle square on, southbound", middle, 5.0, {250, 180, 0}, 0},
        {"climbing over the middle", middle, 5.0, {0, 0, 20}, -1},
        {"towards the own end, beyond it", 50.0, -1.0, {250, 90, 0}, +1},
        {"away from the DX, beyond it", 50.5, 10.0, {230, 80, -5}, -1},
    };
    for (const DopplerCase& c : cases) {
        SCOPED_TRACE(c.name);
        const AircraftRecord a = Aircraft(c.lat, c.lon, 10000, c.motion);
        const PathFigures f = geometry.FiguresOf(a);
        ASSERT_TRUE(f.dopplerHz);
        const double expected = SteppedDoppler(a, k2m);
        EXPECT_NEAR(*f.dopplerHz, expected, 0.01);
        // Near zero is a few hundredths of the 240 Hz that 250 m/s straight
        // at both ends would give.
        if (c.sign == 0)
            EXPECT_LT(std::fabs(*f.dopplerHz), 0.2);
        else
            EXPECT_GT(*f.dopplerHz * c.sign, 0.5);
    }
    // Off, and without its motion: none.
    EXPECT_FALSE(Geometry(0.0, 0.0).FiguresOf(Aircraft(48.5, 5.0, 10000, Motion{250, 0, 0})).dopplerHz);
    // An unknown vertical rate counts as level flight.
    AircraftRecord unknownClimb = Aircraft(48.5, 5.0, 10000, Motion{250, 0, 0});
    unknownClimb.verticalRate.reset();
    EXPECT_EQ(geometry.FiguresOf(unknownClimb).dopplerHz,
              geometry.FiguresOf(Aircraft(48.5, 5.0, 10000, Motion{250, 0, 0})).dopplerHz);
}

// The Doppler's rate against the second difference of the two distances of
// the flown aircraft, at 10 GHz where it is largest. Square on over the
// middle the shift is near zero but its rate is not; near an end it is
// largest and changes fastest.
TEST(PathFigures, DopplerRateMatchesTheSecondDifference)
{
    constexpr double k3cm = 10368e6;
    const PathGeometry geometry = Geometry(-90.0, k3cm);
    const double middle = PathLatitudeAt(geometry.Line(), 5.0);
    const struct {
        const char* name;
        double lat, lon, altitude;
        Motion motion;
    } cases[] = {
        {"crossing the middle square on", middle, 5.0, 10000, {250, 0, 0}},
        {"crossing the middle square on, climbing", middle, 5.0, 8000, {230, 180, 15}},
        {"passing 15 km north of the own end", 50.135, 1.9, 9000, {240, 90, 0}},
        {"passing over the DX end, descending", 50.6, 8.0, 6000, {200, 180, -10}},
        {"along the path, beyond the DX", 50.0, 9.0, 11000, {250, 90, 0}},
        {"slow and far off the path", 47.0, 4.0, 3000, {60, 300, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const AircraftRecord a = Aircraft(c.lat, c.lon, c.altitude, c.motion);
        const PathFigures f = geometry.FiguresOf(a);
        ASSERT_TRUE(f.dopplerRateHzPerS);
        const double expected = SteppedDopplerRate(a, k3cm);
        EXPECT_NEAR(*f.dopplerRateHzPerS, expected, 0.001 * std::fabs(expected) + 0.001);
        // None of the cases is near zero.
        EXPECT_GT(std::fabs(expected), 0.2);
    }
    // Only with the Doppler itself.
    EXPECT_FALSE(Geometry(0.0, 0.0).FiguresOf(Aircraft(48.5, 5.0, 10000, Motion{250, 0, 0})).dopplerRateHzPerS);
    EXPECT_FALSE(geometry.FiguresOf(Aircraft(48.5, 5.0, 10000, std::nullopt)).dopplerRateHzPerS);
}

// Any aircraft, anywhere, against a short path and the longest: every figure
// is a number.
TEST(PathFigures, NoFigureIsEverNaN)
{
    const TGeoPos ends[][2] = {{kOwn, kDx}, {{0, 0, 0}, {0, 170.0, 0}}, {{90, 0, 0}, {80, 100, 0}}};
    const Motion motions[] = {{250, 0, 0}, {250, 137, -20}, {0, 0, 0}, {0, 0, -30}, {3000, 271, 100}, {-100, 45, 0}};
    for (const auto& end : ends) {
        const PathGeometry geometry(LineBetween(end[0], end[1]), end[0], end[1], 0.0, k2m);
        for (double lat = -90; lat <= 90; lat += 15) {
            for (double lon = -180; lon < 180; lon += 30) {
                for (const Motion& m : motions) {
                    const PathFigures f = geometry.FiguresOf(Aircraft(lat, lon, 10000, m, end[0]));
                    ASSERT_TRUE(AllFinite(f)) << lat << ", " << lon << " at " << m.groundSpeed << " m/s, "
                                              << m.track;
                }
            }
        }
    }
}

} // namespace
