// The sky view's projection as a table: where a direction is drawn, and
// which direction a click means.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "sky_mapping.h"

namespace {

// Non-finite values feed the rows below that must yield no point, and the click outside the
// horizon that must yield no angles.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Centre (100, 100), horizon radius 100: y grows downward, north is up.
SkyFrame FrameOf(SkyRange range) { return {100, 100, 100, range}; }

// A point at the given range, azimuth and elevation must land at (x, y), with both flags set as
// listed.
struct PointRow {
    const char* name;
    SkyRange range;
    double azimuth;
    double elevation;
    double x;
    double y;
    // Set for elevations under zero; such points are held on the rim, as the rows at -3 and -90
    // degrees show.
    bool below;
    // Set for elevations past the range's top; such points are drawn at the centre, as the 0-10
    // rows at 30 and 90 degrees show.
    bool above;
};

// Distance from the centre is the radius times (1 - sqrt(elevation / top)). For example, 22.5 of
// 90 gives sqrt(0.25) = 0.5, so 50 from the centre, at y = 150 due south. Azimuth runs clockwise
// from north, with x = 100 + r sin(az) and y = 100 - r cos(az).
const PointRow kPointRows[] = {
    {"north on the horizon", SkyRange::To90, 0, 0, 100, 0, false, false},
    {"east on the horizon", SkyRange::To90, 90, 0, 200, 100, false, false},
    {"360 is north", SkyRange::To90, 360, 0, 100, 0, false, false},
    {"-90 is west", SkyRange::To90, -90, 0, 0, 100, false, false},
    {"720.5 wraps", SkyRange::To90, 720.5, 0, 100 + 100 * std::sin(0.5 * std::numbers::pi / 180), 100 - 100 * std::cos(0.5 * std::numbers::pi / 180), false, false},
    {"zenith at the centre", SkyRange::To90, 180, 90, 100, 100, false, false},
    // Square-root scale: 10 degrees a third of the way in, not a ninth.
    {"10 deg with the whole sky", SkyRange::To90, 90, 10, 100 + 200.0 / 3, 100, false, false},
    {"22.5 deg: half way in", SkyRange::To90, 180, 22.5, 100, 150, false, false},
    {"below the horizon: on the rim", SkyRange::To90, 180, -3, 100, 200, true, false},
    {"nadir: on the rim", SkyRange::To90, 270, -90, 0, 100, true, false},
    {"0-30: 7.5 deg half way in", SkyRange::To30, 270, 7.5, 50, 100, false, false},
    {"0-30: 30 deg at the centre", SkyRange::To30, 0, 30, 100, 100, false, false},
    {"0-10: 2.5 deg half way in", SkyRange::To10, 0, 2.5, 100, 50, false, false},
    {"0-10: 10 deg at the centre", SkyRange::To10, 90, 10, 100, 100, false, false},
    {"0-10: 30 deg above the range", SkyRange::To10, 90, 30, 100, 100, false, true},
    {"0-10: 90 deg above the range", SkyRange::To10, 0, 90, 100, 100, false, true},
};

TEST(SkyMapping, PointsStandWhereTheAnglesSay)
{
    for (const PointRow& row : kPointRows) {
        SCOPED_TRACE(row.name);
        const auto point = SkyPointOf(FrameOf(row.range), row.azimuth, row.elevation);
        // Every row has finite angles and a positive radius, so a point must come back even when
        // it is clamped.
        ASSERT_TRUE(point.has_value());
        EXPECT_NEAR(point->x, row.x, 1e-9);
        EXPECT_NEAR(point->y, row.y, 1e-9);
        EXPECT_EQ(point->belowHorizon, row.below);
        EXPECT_EQ(point->aboveRange, row.above);
    }
}

TEST(SkyMapping, AnglesThatAreNoNumbersAreNotDrawn)
{
    // Each row spoils exactly one input: a non-finite angle, or a radius of zero or NaN.
    const struct {
        const char* name;
        double azimuth;
        double elevation;
        double radius;
    } rows[] = {
        {"NaN azimuth", kNaN, 10, 100}, {"NaN elevation", 10, kNaN, 100}, {"infinite azimuth", kInf, 10, 100},
        {"infinite elevation", 10, -kInf, 100}, {"no room", 10, 10, 0},  {"NaN room", 10, 10, kNaN},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const SkyFrame frame{100, 100, row.radius, SkyRange::To90};
        EXPECT_FALSE(SkyPointOf(frame, row.azimuth, row.elevation).has_value());
    }
}

// A click on a drawn point gives back its angles, in every range, all round.
TEST(SkyMapping, ClicksGiveBackTheAnglesOfThePoint)
{
    for (SkyRange range : {SkyRange::To10, SkyRange::To30, SkyRange::To90}) {
        // The range's enumerator value serves as its top elevation in degrees, the elevation drawn
        // at the centre.
        const double top = static_cast<int>(range);
        for (double az = 0; az < 360; az += 22.5) {
            // Shares stop short of 1 because the top maps to the centre, where the azimuth is lost
            // and comes back as 0.
            for (double share : {0.0, 0.1, 0.5, 0.95}) {
                const double el = top * share;
                const auto point = SkyPointOf(FrameOf(range), az, el);
                ASSERT_TRUE(point.has_value());
                const auto angles = SkyAnglesAt(FrameOf(range), point->x, point->y);
                ASSERT_TRUE(angles.has_value()) << az << " " << el;
                // The round trip must recover both angles to within floating rounding, at every
                // azimuth step of 22.5 degrees.
                EXPECT_NEAR(angles->elevation, el, 1e-9) << az << " " << el;
                EXPECT_NEAR(angles->azimuth, az, 1e-9) << az << " " << el;
            }
        }
    }
}

TEST(SkyMapping, ClicksOutsideTheHorizonOrAtTheCentre)
{
    const SkyFrame frame = FrameOf(SkyRange::To30);
    EXPECT_FALSE(SkyAnglesAt(frame, 201, 100).has_value());
    // (171, 29) lies 71 across and 71 up from the centre, 71 × √2 ≈ 100.4 away, just past the
    // radius of 100.
    EXPECT_FALSE(SkyAnglesAt(frame, 171, 29).has_value()); // past the rim on the diagonal
    EXPECT_FALSE(SkyAnglesAt(frame, kNaN, 100).has_value());
    // A frame with radius zero has no horizon to click within, even at its own centre.
    EXPECT_FALSE(SkyAnglesAt({0, 0, 0, SkyRange::To90}, 0, 0).has_value());
    const auto centre = SkyAnglesAt(frame, 100, 100);
    ASSERT_TRUE(centre.has_value());
    // The centre has no direction, so azimuth 0 is expected; its elevation is the range's top, 30.
    EXPECT_EQ(centre->azimuth, 0);
    EXPECT_EQ(centre->elevation, 30);
    // Straight below the centre on the rim means due south, on the horizon.
    const auto rim = SkyAnglesAt(frame, 100, 200);
    ASSERT_TRUE(rim.has_value());
    EXPECT_NEAR(rim->azimuth, 180, 1e-9);
    EXPECT_NEAR(rim->elevation, 0, 1e-9);
}

TEST(SkyMapping, TheNearestPointWithinReach)
{
    // The last two points are equal, so a tie must go to the lower index.
    const std::vector<SkyPoint> points = {{10, 10, false, false}, {20, 10, false, false}, {20, 10, false, false}};
    const struct {
        const char* name;
        double x;
        double y;
        double reach;
        std::optional<std::size_t> expected;
    } rows[] = {
        {"on the first", 10, 10, 5, 0},
        {"nearer the second", 16, 10, 5, 1},
        {"a tie between equal points: the earlier", 20, 11, 5, 1},
        {"just within reach", 10, 15, 5, 0},
        {"out of reach", 10, 16, 5, std::nullopt},
        {"no reach", 11, 10, 0, std::nullopt},
    };
    // (16,10) is 6 from the first point and 4 from the second. (10,15) is exactly 5 away, so reach
    // counts inclusively, while (10,16) at 6 misses. A reach of 0 misses even a point 1 away.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(NearestSkyPoint(points, row.x, row.y, row.reach), row.expected);
    }
    // An empty list yields no index whatever the reach.
    EXPECT_FALSE(NearestSkyPoint({}, 0, 0, 100).has_value());
}

} // namespace
