/*
 * Checks LookAngleValues, which gives the azimuth and elevation in degrees and the distance in
 * kilometres from an observer to a target, both given as latitude, longitude and height in metres.
 * It also checks LookAngles, which formats the same three values as text. Numbers are checked
 * against rounded reference values and the text against exact strings. Further tests pin down the
 * awkward cases: identical positions, targets on the observer's radial or normal line, targets on
 * the same meridian, and text longer than eighteen characters. They also cover the helpers
 * UnitDirection and RotateToObserver.
 */
#include "look_angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

struct Place {
    double lat;
    double lon;
    double height;
};

// A value from a reference table, and how far it was rounded there.
struct Rounded {
    double value;
    // Half of the step the reference value was rounded to, used as the tolerance; a negative value
    // marks a value that is not known and is not checked.
    double halfStep;
};

struct LookCase {
    Place observer;
    Place target;
    Rounded azimuth;
    Rounded elevation;
    Rounded distance;
    const char* text;
};

constexpr Place kAlps{46.0, 11.0, 650.0};
// A value given to three decimals, so the true value may lie up to 0.0005 away.
constexpr Rounded kThreeDecimals(double v) { return {v, 0.0005}; }
constexpr Rounded kOneDecimal(double v) { return {v, 0.05}; }
// Only the text is known for these rows; the numbers are checked through it.
constexpr Rounded kUnknown{0.0, -1.0};

// In the text each field has one decimal and is followed by ';'. Azimuth and elevation are padded
// to at least four characters and distance to at least five. So 34.555, 7.559 and 68.341 become
// "34.6; 7.6; 68.3;", and -1.853 becomes "-1.9".
const LookCase kLookCases[] = {
    {kAlps, {46.5, 11.5, 10000.0}, kThreeDecimals(34.555), kThreeDecimals(7.559),
     kThreeDecimals(68.341), "34.6; 7.6; 68.3;"},
    {kAlps, {47.3, 9.2, 11000.0}, kThreeDecimals(317.021), kThreeDecimals(2.068),
     kThreeDecimals(200.108), "317.0; 2.1;200.1;"},
    {kAlps, {45.2, 12.9, 9000.0}, kThreeDecimals(120.268), kThreeDecimals(1.988),
     kThreeDecimals(173.178), "120.3; 2.0;173.2;"},
    {kAlps, {46.8, 10.1, 35000.0}, kThreeDecimals(322.467), kThreeDecimals(16.402),
     kThreeDecimals(118.105), "322.5;16.4;118.1;"},
    {kAlps, {45.9, 11.0, 300.0}, kOneDecimal(180.0), kThreeDecimals(-1.853),
     kThreeDecimals(11.121), "180.0;-1.9; 11.1;"},
    {kAlps, kAlps, kOneDecimal(0.0), kOneDecimal(0.0), kOneDecimal(0.0), " 0.0; 0.0;  0.0;"},
    // Joined this is 19 characters; the final ";" does not fit.
    {kAlps, {30.0, 30.0, 10000.0}, kThreeDecimals(130.512), kThreeDecimals(-10.677),
     kThreeDecimals(2411.838), "130.5;-10.7;2411.8"},
    // 12636.2 km is seven characters; the field keeps "12636.".
    {kAlps, {-40.0, -150.0, 10000.0}, kThreeDecimals(286.581), kThreeDecimals(-82.373),
     kThreeDecimals(12636.223), "286.6;-82.4;12636."},
    {{-33.9, 18.4, 40.0}, {-34.5, 19.5, 9500.0}, kUnknown, kUnknown, kUnknown,
     "123.6; 3.9;121.7;"},
    {{51.5, -0.5, 30.0}, {52.2, 0.6, 11000.0}, kUnknown, kUnknown, kUnknown,
     "43.8; 5.3;109.3;"},
};

void ExpectWithin(double actual, Rounded expected, const char* what)
{
    // Rows that have only a text skip the numeric check; the name labels any failure.
    if (expected.halfStep < 0.0)
        return;
    EXPECT_NEAR(actual, expected.value, expected.halfStep) << what;
}

TEST(LookAngles, ReferenceTable)
{
    for (const LookCase& c : kLookCases) {
        SCOPED_TRACE(testing::Message() << c.observer.lat << ", " << c.observer.lon << " -> "
                                        << c.target.lat << ", " << c.target.lon << ", "
                                        << c.target.height);
        const TLookAngles values =
            LookAngleValues(c.observer.lat, c.observer.lon, c.observer.height, c.target.lat,
                            c.target.lon, c.target.height);
        ExpectWithin(values.azimuth, c.azimuth, "azimuth");
        ExpectWithin(values.elevation, c.elevation, "elevation");
        ExpectWithin(values.distance, c.distance, "distance");

        // The text comes from a separate call, so both entry points are held to the same row.
        const LookAnglesText text = LookAngles(c.observer.lat, c.observer.lon, c.observer.height,
                                               c.target.lat, c.target.lon, c.target.height);
        EXPECT_EQ(text.str(), c.text);
    }
}

TEST(LookAngles, CutOnlyWhenTheFieldsExceedFifteenCharacters)
{
    // Three five-character fields join to exactly 18 and keep their last ";".
    const LookAnglesText text = LookAngles(46.0, 11.0, 650.0, 45.5, 12.0, -20000.0);
    // A target 20 km below the ellipsoid gives a negative elevation; the joined text is exactly 18
    // characters and nothing is dropped, unlike the 19-character row in the table.
    EXPECT_EQ(text.str(), "125.2;-12.6; 97.7;");
}

TEST(LookAngles, MeridianTargetsPointExactlyNorthOrSouth)
{
    // Exact comparisons: a target on the observer's longitude must give exactly 180 or 0, not a
    // value a few ulps away, in either hemisphere.
    EXPECT_EQ(LookAngleValues(46.0, 11.0, 650.0, 45.9, 11.0, 300.0).azimuth, 180.0);
    EXPECT_EQ(LookAngleValues(46.0, 11.0, 650.0, 47.5, 11.0, 10000.0).azimuth, 0.0);
    EXPECT_EQ(LookAngleValues(-33.9, 18.4, 40.0, -50.0, 18.4, 10000.0).azimuth, 180.0);
}

TEST(LookAngles, ObserversOwnPosition)
{
    const TLookAngles values = LookAngleValues(46.0, 11.0, 650.0, 46.0, 11.0, 650.0);
    // The height, taken along the geodetic normal, lies about 2 m north of the
    // geocentric radial line: a real azimuth of due north.
    const TCartVector v = RotateToObserver(46.0, 11.0, 650.0, 46.0, 11.0, 0.0);
    EXPECT_GT(v.z, 1.0);
    // Identical positions must still give exactly zero for all three values.
    EXPECT_EQ(values.azimuth, 0.0);
    EXPECT_EQ(values.elevation, 0.0);
    EXPECT_EQ(values.distance, 0.0);
}

TEST(LookAngles, ObserverHeightNeverMovesTheAzimuth)
{
    const Place targets[] = {{46.5, 11.5, 10000.0}, {45.2, 12.9, 9000.0}, {-40.0, -150.0, 10000.0},
                             {46.0, 11.0, 650.0}};
    for (const Place& t : targets) {
        SCOPED_TRACE(testing::Message() << t.lat << ", " << t.lon << ", " << t.height);
        const TLookAngles base = LookAngleValues(46.0, 11.0, 650.0, t.lat, t.lon, t.height);
        // Moving the observer to any of these heights, even below the surface, must leave the
        // azimuth bit for bit the same while elevation and distance change. This includes the
        // target at the observer's own place, which then lies straight above or below.
        for (double height : {-400.0, 0.0, 3000.0, 12000.0}) {
            const TLookAngles moved = LookAngleValues(46.0, 11.0, height, t.lat, t.lon, t.height);
            EXPECT_EQ(moved.azimuth, base.azimuth) << height;
            EXPECT_NE(moved.elevation, base.elevation) << height;
            EXPECT_NE(moved.distance, base.distance) << height;
        }
    }
}

struct RadialCase {
    Place observer;
    Place target;
    const char* text;
};

TEST(LookAngles, TargetOnTheRadialLineGetsAFixedAzimuth)
{
    const RadialCase cases[] = {
        // Straight above an observer on the equator, where radial and normal coincide.
        {{0.0, 20.0, 0.0}, {0.0, 20.0, 10000.0}, " 0.0;90.0; 10.0;"},
        // Observer and target both on the surface at the same place.
        {{46.0, 11.0, 0.0}, {46.0, 11.0, 0.0}, " 0.0; 0.0;  0.0;"},
        {{0.0, -75.0, 100.0}, {0.0, -75.0, 100.0}, " 0.0; 0.0;  0.0;"},
    };
    for (const RadialCase& c : cases) {
        SCOPED_TRACE(c.text);
        // In the rotated frame x points along the observer's radial, y east and z north. A
        // near-zero y and z means the target lies on the radial line, and the assert stops the
        // test if a fixture drifts off it.
        const TCartVector v = RotateToObserver(c.target.lat, c.target.lon, c.target.height,
                                               c.observer.lat, c.observer.lon, 0.0);
        ASSERT_LE(v.y * v.y + v.z * v.z, 1e-6) << "fixture is not on the radial line";
        const TLookAngles values = LookAngleValues(c.observer.lat, c.observer.lon,
                                                   c.observer.height, c.target.lat, c.target.lon,
                                                   c.target.height);
        // Such a target has no horizontal direction: the azimuth must be the fixed constant, which
        // prints as " 0.0", and the elevation must still be a number.
        EXPECT_EQ(values.azimuth, kRadialLineAzimuth);
        EXPECT_FALSE(std::isnan(values.elevation));
        EXPECT_EQ(LookAngles(c.observer.lat, c.observer.lon, c.observer.height, c.target.lat,
                             c.target.lon, c.target.height)
                      .str(),
                  c.text);
    }
}

struct NormalCase {
    Place observer;
    double targetHeight;
    double elevation;
};

// Returns the text between the first and second ';', padding included, for example " 7.6" from
// "34.6; 7.6; 68.3;".
std::string ElevationField(const std::string& text)
{
    const std::size_t start = text.find(';') + 1;
    return text.substr(start, text.find(';', start) - start);
}

// Gives the cosine between the observer's normal and the direction from the observer to a point
// straight above or below it, with no clamping; ideally this is exactly +1 or -1. UnitDirection(b,
// a) points from a to b.
double UncheckedCosine(const Place& o, double targetHeight)
{
    const TCartPoint a = GeodeticToCartesian({o.lat, o.lon, o.height});
    const TCartPoint b = GeodeticToCartesian({o.lat, o.lon, targetHeight});
    const TCartVector u = UnitDirection(b, a);
    return u.x * a.nx + u.y * a.ny + u.z * a.nz;
}

TEST(LookAngles, TargetOnTheNormalLineIsStraightUpOrDown)
{
    // In these places rounding carries the cosine one ulp past +-1.
    const NormalCase cases[] = {
        {{-77.0, -136.0, 650.0}, 10000.0, 90.0},
        {{-80.0, 34.0, 0.0}, 35000.0, 90.0},
        {{-74.0, -136.0, 650.0}, -500.0, -90.0},
        {{-80.0, 68.0, 650.0}, 100.0, -90.0},
    };
    for (const NormalCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.observer.lat << ", " << c.observer.lon << " up to "
                                        << c.targetHeight);
        // The guard keeps the test meaningful: if rounding stops overshooting at these places, the
        // case below is no longer exercised.
        ASSERT_GT(std::abs(UncheckedCosine(c.observer, c.targetHeight)), 1.0)
            << "fixture no longer overshoots";
        const TLookAngles values = LookAngleValues(c.observer.lat, c.observer.lon,
                                                   c.observer.height, c.observer.lat,
                                                   c.observer.lon, c.targetHeight);
        // Despite the overshoot, the elevation must be exactly +-90, and the distance must be the
        // height difference in kilometres, e.g. (10000 - 650) / 1000 = 9.35.
        EXPECT_EQ(values.elevation, c.elevation);
        EXPECT_NEAR(values.distance, std::abs(c.targetHeight - c.observer.height) / 1000.0, 1e-9);
        const std::string text = LookAngles(c.observer.lat, c.observer.lon, c.observer.height,
                                            c.observer.lat, c.observer.lon, c.targetHeight)
                                     .str();
        EXPECT_EQ(ElevationField(text), c.elevation > 0 ? "90.0" : "-90.0");
    }
}

TEST(LookAngles, SmallNegativeElevationKeepsItsSign)
{
    const TLookAngles values = LookAngleValues(46.0, 11.0, 650.0, 46.5, 11.5, 961.7);
    ASSERT_NEAR(values.elevation, -0.04, 0.001);
    // An elevation of -0.04 rounds to zero but keeps its minus sign in the text.
    EXPECT_EQ(LookAngles(46.0, 11.0, 650.0, 46.5, 11.5, 961.7).str(), "34.6;-0.0; 67.7;");
}

TEST(UnitDirection, PointsFromSecondToFirst)
{
    const TCartPoint from = GeodeticToCartesian({46.0, 11.0, 650.0});
    const TCartPoint to = GeodeticToCartesian({46.5, 11.5, 10000.0});
    const TCartVector u = UnitDirection(to, from);
    EXPECT_NEAR(std::hypot(u.x, u.y, u.z), 1.0, 1e-15);
    const double length = ChordLength(to, from);
    EXPECT_NEAR(u.x * length, to.x - from.x, 1e-6);
    EXPECT_NEAR(u.y * length, to.y - from.y, 1e-6);
    EXPECT_NEAR(u.z * length, to.z - from.z, 1e-6);
    // TCartVector has a radius field, which a direction leaves at zero.
    EXPECT_EQ(u.radius, 0.0);

    // Two equal points must give an all-zero vector.
    const TCartVector none = UnitDirection(from, from);
    EXPECT_EQ(none.x, 0.0);
    EXPECT_EQ(none.y, 0.0);
    EXPECT_EQ(none.z, 0.0);
}

TEST(RotateToObserver, FrameHasRadialXEastYNorthZ)
{
    const double radius = 6367116.0;
    // A surface point at the observer's place lands on the +x axis.
    const TCartVector self = RotateToObserver(46.0, 11.0, 0.0, 46.0, 11.0, radius);
    EXPECT_NEAR(self.x, EllipsoidRadius(DegToRad(46.0)), 1e-6);
    EXPECT_NEAR(self.y, 0.0, 1e-6);
    EXPECT_NEAR(self.z, 0.0, 1e-6);
    EXPECT_EQ(self.radius, radius);

    const TCartVector east = RotateToObserver(46.0, 11.1, 0.0, 46.0, 11.0, radius);
    // 0.1 degree of longitude at latitude 46 is about 7.7 km east; 0.1 degree of latitude is about
    // 11.1 km north.
    EXPECT_GT(east.y, 7000.0);
    const TCartVector north = RotateToObserver(46.1, 11.0, 0.0, 46.0, 11.0, radius);
    EXPECT_GT(north.z, 11000.0);
    // The same longitude leaves no east component at all, compared exactly.
    EXPECT_EQ(north.y, 0.0);
    // Longitudes are not wrapped, and need not be.
    const TCartVector wrapped = RotateToObserver(46.1, 371.0, 0.0, 46.0, 11.0, radius);
    // 371 is 11 plus a full turn, so this point must match the north one.
    EXPECT_NEAR(wrapped.x, north.x, 1e-6);
    EXPECT_NEAR(wrapped.z, north.z, 1e-6);
}

} // namespace
