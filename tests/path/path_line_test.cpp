// The path's geodesic and the offsets of points from it, against
// GeographicLib (test-only reference; Linux).
#include "path_line.h"

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/GeodesicLine.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <stdexcept>

namespace {

using GeographicLib::Geodesic;
using GeographicLib::GeodesicLine;

const Geodesic& Wgs84() { return Geodesic::WGS84(); }

struct Place {
    double lat, lon;
};

struct PathCase {
    const char* name;
    Place own;
    Place dx;
};

// 300 to 900 km, in several directions and latitudes; one across 180
// degrees of longitude, one in the Arctic, one over the equator.
const PathCase kPaths[] = {
    {"Alps to Paris, north-west", {46.0, 11.0}, {48.85, 2.35}},
    {"Rome to Vienna, north-north-east", {41.9, 12.5}, {48.2, 16.4}},
    {"Madrid to Lisbon, west", {40.4, -3.7}, {38.7, -9.1}},
    {"Across the date line", {52.0, 178.0}, {54.0, -172.0}},
    {"Svalbard to Nordkapp", {78.2, 15.6}, {71.2, 25.8}},
    {"Over the equator, south-east", {3.0, -60.0}, {-2.0, -56.0}},
    {"Southern, east", {-33.9, 18.4}, {-34.0, 25.6}},
    {"Munich to north of Prague, short", {48.14, 11.58}, {50.2, 14.6}},
    {"Dublin to London, east-south-east", {53.35, -6.26}, {51.51, -0.13}},
};

// The exact foot: the point of the geodesic (extended both ways) from which
// the geodesic to the point leaves square to it. Newton on the along
// component of that geodesic's first direction.
struct Reference {
    double crossTrack, alongTrack, pathAzimuth, towardPath;
};

Reference ReferenceOffset(const GeodesicLine& line, double lat, double lon)
{
    double s = 0;
    double footLat = 0, footLon = 0, footAz = 0, s12 = 0, azi1 = 0, azi2 = 0;
    for (int step = 0; step < 100; ++step) {
        line.Position(s, footLat, footLon, footAz);
        Wgs84().Inverse(footLat, footLon, lat, lon, s12, azi1, azi2);
        const double change = s12 * std::cos((azi1 - footAz) * std::numbers::pi / 180);
        s += change;
        if (std::fabs(change) < 1e-7)
            break;
    }
    line.Position(s, footLat, footLon, footAz);
    Wgs84().Inverse(footLat, footLon, lat, lon, s12, azi1, azi2);
    const double side = std::sin((azi1 - footAz) * std::numbers::pi / 180) >= 0 ? 1.0 : -1.0;
    // azi2 is the direction at the point, onwards: away from the foot.
    return {side * s12, s, std::fmod(footAz + 360.0, 360.0), std::fmod(azi2 + 180.0 + 360.0, 360.0)};
}

double AngleApart(double a, double b) { return std::fabs(std::remainder(a - b, 360.0)); }

// A point `across` metres to the right of the geodesic at `along` metres
// from the own station.
Place PointBeside(const GeodesicLine& line, double along, double across)
{
    double lat, lon, az;
    line.Position(along, lat, lon, az);
    double lat2, lon2;
    Wgs84().Direct(lat, lon, az + 90.0, across, lat2, lon2);
    return {lat2, lon2};
}

PathLine LineOf(const PathCase& c)
{
    PathRefusal why = PathRefusal::Antipodal;
    const std::optional<PathLine> line = PathLine::Between({c.own.lat, c.own.lon, 0}, {c.dx.lat, c.dx.lon, 0}, why);
    EXPECT_EQ(why, PathRefusal::None);
    if (!line)
        throw std::runtime_error("no line");
    return *line;
}

TEST(PathLine, LengthAndAzimuthsAreGeographicLibs)
{
    for (const PathCase& c : kPaths) {
        SCOPED_TRACE(c.name);
        const PathLine line = LineOf(c);
        double s12, azi1, azi2;
        Wgs84().Inverse(c.own.lat, c.own.lon, c.dx.lat, c.dx.lon, s12, azi1, azi2);
        ASSERT_GE(s12, 300e3) << "fixture is no longer 300-900 km";
        ASSERT_LE(s12, 900e3) << "fixture is no longer 300-900 km";
        EXPECT_NEAR(line.Length(), s12, 1e-3);
        EXPECT_LT(AngleApart(line.OwnAzimuth(), azi1), 1e-8);
        EXPECT_LT(AngleApart(line.DxAzimuth(), azi2 + 180.0), 1e-8);
        EXPECT_GE(line.OwnAzimuth(), 0.0);
        EXPECT_LT(line.OwnAzimuth(), 360.0);
        EXPECT_GE(line.DxAzimuth(), 0.0);
        EXPECT_LT(line.DxAzimuth(), 360.0);
    }
}

// Long paths too, to the kLongestPath limit: Vincenty's inverse against
// Karney's.
TEST(PathLine, LongPathsKeepTheirLength)
{
    const PathCase cases[] = {
        {"Europe to Japan", {48.0, 11.0}, {35.7, 139.7}},
        {"Pole to pole, nearly", {89.0, 0.0}, {-80.0, 30.0}},
        {"Along the equator", {0.0, 0.0}, {0.0, 160.0}},
        {"To the far south", {51.5, -0.1}, {-45.0, 170.0}},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        double s12, azi1, azi2;
        Wgs84().Inverse(c.own.lat, c.own.lon, c.dx.lat, c.dx.lon, s12, azi1, azi2);
        ASSERT_LT(s12, kLongestPath) << "fixture too long";
        PathRefusal why = PathRefusal::Antipodal;
        const std::optional<PathLine> line =
            PathLine::Between({c.own.lat, c.own.lon, 0}, {c.dx.lat, c.dx.lon, 0}, why);
        ASSERT_TRUE(line);
        EXPECT_NEAR(line->Length(), s12, 1e-3);
        EXPECT_LT(AngleApart(line->OwnAzimuth(), azi1), 1e-7);
        // A point 200 km off the middle of the long path.
        const GeodesicLine reference = Wgs84().InverseLine(c.own.lat, c.own.lon, c.dx.lat, c.dx.lon);
        const Place p = PointBeside(reference, s12 / 2, -200e3);
        const PathOffset offset = line->OffsetOf(p.lat, p.lon);
        const Reference expected = ReferenceOffset(reference, p.lat, p.lon);
        EXPECT_NEAR(offset.crossTrack, expected.crossTrack, 0.05);
        EXPECT_NEAR(offset.alongTrack, expected.alongTrack, 0.05);
    }
}

// Points left and right of the path, before, along and beyond its ends, up
// to 300 km off. A metre would do for the operator; 2 cm is what the method
// holds, and a slip in it (the normal section's turn left out: 0.4 m) shows.
constexpr double kCloseOffset = 0.02; // metres
TEST(PathLine, OffsetsMatchGeographicLib)
{
    const double alongShares[] = {-0.4, -0.05, 0.0, 0.3, 0.5, 0.77, 1.0, 1.3};
    const double acrossKm[] = {-300, -120, -25, -0.5, 0.003, 1, 60, 180, 300};
    double worstCross = 0, worstAlong = 0;
    for (const PathCase& c : kPaths) {
        const PathLine line = LineOf(c);
        const GeodesicLine reference = Wgs84().InverseLine(c.own.lat, c.own.lon, c.dx.lat, c.dx.lon);
        for (double share : alongShares) {
            for (double km : acrossKm) {
                const Place p = PointBeside(reference, share * reference.Distance(), km * 1000);
                SCOPED_TRACE(testing::Message() << c.name << ": " << share << " along, " << km << " km across ("
                                                << p.lat << ", " << p.lon << ")");
                const Reference expected = ReferenceOffset(reference, p.lat, p.lon);
                const PathOffset offset = line.OffsetOf(p.lat, p.lon);
                EXPECT_NEAR(offset.crossTrack, expected.crossTrack, kCloseOffset);
                EXPECT_NEAR(offset.alongTrack, expected.alongTrack, kCloseOffset);
                EXPECT_LT(AngleApart(offset.pathAzimuth, expected.pathAzimuth), 1e-4);
                // The direction to the foot is that of the normal section,
                // within a thousandth of a degree of the geodesic's.
                if (std::fabs(km) >= 1) {
                    EXPECT_LT(AngleApart(offset.towardPath, expected.towardPath), 1e-3);
                }
                worstCross = std::max(worstCross, std::fabs(offset.crossTrack - expected.crossTrack));
                worstAlong = std::max(worstAlong, std::fabs(offset.alongTrack - expected.alongTrack));
            }
        }
    }
    // For whoever tunes the method; the bound is kCloseOffset above.
    std::printf("largest difference from GeographicLib: cross-track %.4f m, along-track %.4f m\n", worstCross,
                worstAlong);
}

// Farther off the figures drift from the exact ones, slowly; far beyond the
// ends they hold. Anywhere on the globe, poles and the far side included,
// they stay finite and within the globe.
TEST(PathLine, FarPointsStaySensible)
{
    const PathCase& c = kPaths[0];
    const PathLine line = LineOf(c);
    const GeodesicLine reference = Wgs84().InverseLine(c.own.lat, c.own.lon, c.dx.lat, c.dx.lon);
    struct Far {
        double along; // metres from the own station
        double acrossKm;
        double tolerance; // metres
    };
    const Far cases[] = {
        {0.5 * reference.Distance(), -1000, 1.0},
        {0.5 * reference.Distance(), 1500, 2.0},
        {0.5 * reference.Distance(), 3000, 20.0},
        {reference.Distance() + 8000e3, 300, 1.0},
        {-12000e3, -300, 1.0},
    };
    for (const Far& far : cases) {
        const Place p = PointBeside(reference, far.along, far.acrossKm * 1000);
        SCOPED_TRACE(testing::Message() << far.along << " m along, " << far.acrossKm << " km across");
        const Reference expected = ReferenceOffset(reference, p.lat, p.lon);
        const PathOffset offset = line.OffsetOf(p.lat, p.lon);
        EXPECT_NEAR(offset.crossTrack, expected.crossTrack, far.tolerance);
        EXPECT_NEAR(offset.alongTrack, expected.alongTrack, far.tolerance);
    }

    const double halfRound = 20040e3;
    for (double lat = -90; lat <= 90; lat += 7.5) {
        for (double lon = -180; lon < 180; lon += 15) {
            const PathOffset o = line.OffsetOf(lat, lon);
            SCOPED_TRACE(testing::Message() << lat << ", " << lon);
            ASSERT_TRUE(std::isfinite(o.crossTrack));
            ASSERT_TRUE(std::isfinite(o.alongTrack));
            ASSERT_TRUE(std::isfinite(o.pathAzimuth));
            ASSERT_TRUE(std::isfinite(o.towardPath));
            EXPECT_LE(std::fabs(o.crossTrack), halfRound);
        }
    }
}

} // namespace
