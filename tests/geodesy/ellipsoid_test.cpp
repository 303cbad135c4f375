/*
 * Checks GeodeticToCartesian, which turns a latitude and longitude in degrees and a height in
 * metres into an Earth-centred point that carries the ellipsoid radius at that latitude and the
 * unit surface normal. It also checks the helpers ToGeocentricLat and EllipsoidRadius. Worked rows
 * fix absolute values to the millimetre. The other tests check properties: mirror symmetry, finite
 * results at the poles, and height added along the normal.
 */
#include "ellipsoid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// Tolerance for the coordinates and the radius, which are in metres.
constexpr double kMillimetre = 1e-3;
// The normal components have no unit, so they get their own, much tighter tolerance.
constexpr double kNormalTolerance = 1e-7;

// The second row shows the rule for radius: 1000 m of height moves x from 6378137 to 6379137, but
// the radius stays 6378137, because it belongs to the latitude and not to the point.
struct WorkedPosition {
    TGeoPos pos;
    TCartPoint expected;
};

// Reference values worked independently to the millimetre.
const WorkedPosition kWorkedPositions[] = {
    {{0.0, 0.0, 0.0}, {6378137.0, 0.0, 0.0, 6378137.0, 1.0, 0.0, 0.0}},
    {{0.0, 0.0, 1000.0}, {6379137.0, 0.0, 0.0, 6378137.0, 1.0, 0.0, 0.0}},
    {{45.0, 0.0, 0.0},
     {4517590.874, 0.0, 4487348.404, 6367489.537, 0.7071068, 0.0, 0.7071068}},
    {{90.0, 0.0, 0.0}, {0.0, 0.0, 6356752.3, 6356752.3, 0.0, 0.0, 1.0}},
    {{46.0, 11.0, 650.0},
     {4357218.892, 846957.555, 4565715.106, 6367116.331, 0.6818955, 0.1325471, 0.7193398}},
    {{46.0, -11.0, 650.0},
     {4357218.892, -846957.555, 4565715.106, 6367116.331, 0.6818955, -0.1325471, 0.7193398}},
};

TEST(GeodeticToCartesian, WorkedPositions)
{
    for (const WorkedPosition& w : kWorkedPositions) {
        SCOPED_TRACE(testing::Message() << w.pos.lat << ", " << w.pos.lon << ", " << w.pos.height);
        const TCartPoint p = GeodeticToCartesian(w.pos);
        EXPECT_NEAR(p.x, w.expected.x, kMillimetre);
        EXPECT_NEAR(p.y, w.expected.y, kMillimetre);
        EXPECT_NEAR(p.z, w.expected.z, kMillimetre);
        EXPECT_NEAR(p.radius, w.expected.radius, kMillimetre);
        EXPECT_NEAR(p.nx, w.expected.nx, kNormalTolerance);
        EXPECT_NEAR(p.ny, w.expected.ny, kNormalTolerance);
        EXPECT_NEAR(p.nz, w.expected.nz, kNormalTolerance);
    }
}

TEST(GeodeticToCartesian, PoleStaysFiniteAndOnTheAxis)
{
    for (double lat : {90.0, -90.0}) {
        SCOPED_TRACE(lat);
        const TCartPoint p = GeodeticToCartesian({lat, 0.0, 0.0});
        // cos(pi/2) is not exactly zero in doubles, so x and y only need to be tiny, while z takes
        // the sign of the latitude.
        EXPECT_LT(std::abs(p.x), 1e-9);
        EXPECT_LT(std::abs(p.y), 1e-9);
        EXPECT_NEAR(p.z, std::copysign(wgs84::kPolarRadius, lat), 1e-6);
        EXPECT_NEAR(p.radius, wgs84::kPolarRadius, 1e-6);
    }
    // At either pole the geocentric latitude must equal the geodetic one.
    EXPECT_NEAR(ToGeocentricLat(std::numbers::pi / 2), std::numbers::pi / 2, 1e-15);
    EXPECT_NEAR(ToGeocentricLat(-std::numbers::pi / 2), -std::numbers::pi / 2, 1e-15);
}

// EXPECT_DOUBLE_EQ allows only four ulps, so flipping the sign of the longitude or latitude must
// flip the matching components almost bit for bit.
TEST(GeodeticToCartesian, MirrorImages)
{
    const TCartPoint p = GeodeticToCartesian({46.0, 11.0, 650.0});

    const TCartPoint west = GeodeticToCartesian({46.0, -11.0, 650.0});
    EXPECT_DOUBLE_EQ(west.x, p.x);
    EXPECT_DOUBLE_EQ(west.y, -p.y);
    EXPECT_DOUBLE_EQ(west.z, p.z);
    EXPECT_DOUBLE_EQ(west.radius, p.radius);
    EXPECT_DOUBLE_EQ(west.nx, p.nx);
    EXPECT_DOUBLE_EQ(west.ny, -p.ny);
    EXPECT_DOUBLE_EQ(west.nz, p.nz);

    const TCartPoint south = GeodeticToCartesian({-46.0, 11.0, 650.0});
    EXPECT_DOUBLE_EQ(south.x, p.x);
    EXPECT_DOUBLE_EQ(south.y, p.y);
    EXPECT_DOUBLE_EQ(south.z, -p.z);
    EXPECT_DOUBLE_EQ(south.radius, p.radius);
    EXPECT_DOUBLE_EQ(south.nz, -p.nz);
}

TEST(GeodeticToCartesian, HeightIsTakenAlongTheNormal)
{
    // The longitude of 400 and the height of -400 m are passed unwrapped, so the normal rule must
    // also hold for them and for points below the surface.
    const TGeoPos places[] = {{46.0, 11.0, 650.0}, {-33.9, 18.4, 40.0}, {89.5, -120.0, 0.0},
                              {0.0, 179.0, -400.0}, {-71.3, 400.0, 3000.0}};
    for (const TGeoPos& place : places) {
        SCOPED_TRACE(testing::Message() << place.lat << ", " << place.lon);
        const TCartPoint low = GeodeticToCartesian(place);
        const double rise = 11000.0;
        const TCartPoint high = GeodeticToCartesian({place.lat, place.lon, place.height + rise});
        EXPECT_NEAR(high.x - low.x, rise * low.nx, 1e-6);
        EXPECT_NEAR(high.y - low.y, rise * low.ny, 1e-6);
        EXPECT_NEAR(high.z - low.z, rise * low.nz, 1e-6);
        // The radius is compared exactly: height must not touch it.
        EXPECT_EQ(high.radius, low.radius);
        EXPECT_NEAR(std::hypot(low.nx, low.ny, low.nz), 1.0, 1e-15);
    }
}

TEST(ToGeocentricLat, UsesItsOwnEccentricity)
{
    // 44.807576784018 deg comes from 1 - e2 = 0.99330562000986; e2 derived from
    // a and b would give 44.8075766556.
    const double psi = ToGeocentricLat(DegToRad(45.0));
    // The 1e-10 degree tolerance separates the two candidate values in the comment above, which
    // differ by about 1.3e-7 degrees.
    EXPECT_NEAR(psi * 180.0 / std::numbers::pi, 44.807576784018, 1e-10);
    // Negating the latitude must negate the result exactly, and zero must stay exactly zero.
    EXPECT_EQ(ToGeocentricLat(DegToRad(-45.0)), -psi);
    EXPECT_EQ(ToGeocentricLat(0.0), 0.0);
}

TEST(EllipsoidRadius, EquatorAndPoles)
{
    EXPECT_NEAR(EllipsoidRadius(0.0), wgs84::kEquatorialRadius, 1e-8);
    EXPECT_NEAR(EllipsoidRadius(std::numbers::pi / 2), wgs84::kPolarRadius, 1e-8);
    EXPECT_NEAR(EllipsoidRadius(-std::numbers::pi / 2), wgs84::kPolarRadius, 1e-8);
}

} // namespace
