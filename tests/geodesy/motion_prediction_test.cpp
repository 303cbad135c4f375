/*
 * Checks PredictPosition, which takes a last known position and moves it along a geodesic using
 * the reported speed, track and vertical rate. It moves it for the time between the report and a
 * given clock time, or else holds the position. The result's kind tells which happened: the
 * position was extrapolated, held because the report is older than the given limit, or held for
 * lack of usable motion. Its seconds field gives the time actually applied. Longitudes come back
 * in [-180, 180), whether moved or held.
 */
#include "motion_prediction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace {

// Reference positions from an independent integration of the geodesic
// equations (fourth-order Runge-Kutta, 20,000 steps, radii of curvature raised
// by the height; along a meridian through the pole by reflection).
struct FlightCase {
    const char* name;
    double lat, lon, height;
    double track, speed, seconds;
    double wantLat, wantLon;
};

// A longitude given as 359.98 must give the same result as -0.02, and a track of -0.5 the same as
// 359.5. The polar crossing passes the pole and comes back down on the opposite meridian, 10 + 180
// wrapped to -170.
const FlightCase kFlights[] = {
    {"meridian north", 45, 11, 10000, 0, 250, 30, 45.067381226, 11.000000000},
    {"meridian south", -30, 150, 0, 180, 200, 20, -30.036083905, 150.000000000},
    {"equator east", 0, 20, 10000, 90, 250, 30, 0.000000000, 20.067268179},
    {"equator west", 0, -70, 0, 270, 250, 10, 0.000000000, -70.022457882},
    {"polar crossing", 89.97, 10, 10000, 0, 250, 30, 89.962957006, -170.000000000},
    {"across 0 longitude", 51.5, -0.02, 11000, 90, 240, 30, 51.499954331, 0.083507648},
    {"across 0 longitude, given as 359.98", 51.5, 359.98, 11000, 90, 240, 30, 51.499954331, 0.083507648},
    {"antimeridian", -40, 179.99, 9000, 90, 250, 30, -39.999966816, -179.922295283},
    {"track 359.5", 60, 25, 10000, 359.5, 230, 30, 60.061832610, 24.998920583},
    {"track -0.5 is 359.5", 60, 25, 10000, -0.5, 230, 30, 60.061832610, 24.998920583},
    {"diagonal", 46, 11, 10000, 135, 250, 30, 45.952341742, 11.068296512},
};

// 2e-6 degrees: about 0.2 m of latitude.
constexpr double kDegreeTolerance = 2e-6;

// Wraps a longitude difference into [-180, 180] so that results near the antimeridian compare
// correctly, e.g. remainder(179.9 - (-179.9), 360) = -0.2.
double LonDifference(double a, double b) { return std::remainder(a - b, 360.0); }

TEST(MotionPrediction, FollowsTheGeodesicOnReferenceFlights)
{
    // The report time is large, so the seconds come from subtracting two large times; they must
    // still match to within four ulps.
    constexpr double kReported = 1'700'000'000.0;
    for (const FlightCase& c : kFlights) {
        SCOPED_TRACE(c.name);
        const TMotion motion{kReported, c.speed, c.track, 0.0};
        // The 30 s limit equals the longest flight; a prediction exactly at the limit is still
        // made.
        const TPrediction p = PredictPosition({c.lat, c.lon, c.height}, motion, kReported + c.seconds, 30.0);
        EXPECT_EQ(p.kind, PredictionKind::Extrapolated);
        EXPECT_DOUBLE_EQ(p.seconds, c.seconds);
        EXPECT_NEAR(p.position.lat, c.wantLat, kDegreeTolerance);
        EXPECT_NEAR(LonDifference(p.position.lon, c.wantLon), 0.0, kDegreeTolerance);
        EXPECT_GE(p.position.lon, -180.0);
        EXPECT_LT(p.position.lon, 180.0);
        EXPECT_DOUBLE_EQ(p.position.height, c.height);
    }
}

TEST(MotionPrediction, ClimbsAndDescendsByTheVerticalRate)
{
    // The TMotion fields are report time, speed, track and vertical rate. 20 s at 12.5 m/s adds
    // 250 m, and 4 s at -7.5 m/s takes 30 m away.
    const TMotion climbing{100.0, 220.0, 45.0, 12.5};
    EXPECT_DOUBLE_EQ(PredictPosition({47, 8, 3000}, climbing, 120.0, 30.0).position.height, 3250.0);
    const TMotion descending{100.0, 220.0, 45.0, -7.5};
    EXPECT_DOUBLE_EQ(PredictPosition({47, 8, 3000}, descending, 104.0, 30.0).position.height, 2970.0);
}

// When the position is held, and what the result says of it.
struct HoldCase {
    const char* name;
    std::optional<TMotion> motion;
    double atTime;
    double maxSeconds;
    PredictionKind kind;
    double seconds;
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
const TMotion kCruise{1000.0, 250.0, 90.0, 0.0};

// The limit is inclusive, and a report older than it is held with zero seconds, as with a zero or
// NaN limit. A clock behind the report extrapolates by zero seconds rather than backwards. No
// motion, a NaN speed or time, or an infinite track is held as no motion.
const HoldCase kHolds[] = {
    {"just inside the limit", kCruise, 1029.9, 30, PredictionKind::Extrapolated, 29.9},
    {"at the limit", kCruise, 1030.0, 30, PredictionKind::Extrapolated, 30.0},
    {"past the limit", kCruise, 1030.5, 30, PredictionKind::HeldTooOld, 0.0},
    {"past a shorter limit", kCruise, 1006.0, 5, PredictionKind::HeldTooOld, 0.0},
    {"limit 0 predicts nothing", kCruise, 1001.0, 0, PredictionKind::HeldTooOld, 0.0},
    {"limit not a number", kCruise, 1001.0, kNaN, PredictionKind::HeldTooOld, 0.0},
    {"clock behind the report", kCruise, 990.0, 30, PredictionKind::Extrapolated, 0.0},
    {"no motion", std::nullopt, 1010.0, 30, PredictionKind::HeldNoMotion, 0.0},
    {"speed not a number", TMotion{1000.0, kNaN, 90.0, 0.0}, 1010.0, 30, PredictionKind::HeldNoMotion, 0.0},
    {"track infinite", TMotion{1000.0, 250.0, kInf, 0.0}, 1010.0, 30, PredictionKind::HeldNoMotion, 0.0},
    {"time not a number", TMotion{kNaN, 250.0, 90.0, 0.0}, 1010.0, 30, PredictionKind::HeldNoMotion, 0.0},
};

TEST(MotionPrediction, HoldsTheLastPositionWhenItCannotExtrapolate)
{
    const TGeoPos last{0.0, 10.0, 10000.0};
    for (const HoldCase& c : kHolds) {
        SCOPED_TRACE(c.name);
        const TPrediction p = PredictPosition(last, c.motion, c.atTime, c.maxSeconds);
        EXPECT_EQ(p.kind, c.kind);
        EXPECT_NEAR(p.seconds, c.seconds, 1e-9);
        // East along the equator: the longitude moves exactly by the seconds.
        const double moved = 250.0 * c.seconds / (wgs84::kEquatorialRadius + 10000.0);
        EXPECT_NEAR(p.position.lon, 10.0 + RadToDeg(moved), 1e-9);
        EXPECT_NEAR(p.position.lat, 0.0, 1e-9);
        EXPECT_DOUBLE_EQ(p.position.height, 10000.0);
    }
}

TEST(MotionPrediction, HeldLongitudeIsWrappedLikeAPredictedOne)
{
    // Even with no motion the held longitude is wrapped, so 350 comes back as -10.
    const TPrediction p = PredictPosition({10.0, 350.0, 0.0}, std::nullopt, 0.0, 30.0);
    EXPECT_EQ(p.kind, PredictionKind::HeldNoMotion);
    EXPECT_DOUBLE_EQ(p.position.lon, -10.0);
}

} // namespace
