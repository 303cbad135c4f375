// The service's box cut to the path, against a brute-force grid of the
// look angles: every point the grid finds seen from both ends lies in the
// box, and the box reaches no further than the grid's step beyond them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <ostream>
#include <string>

#include "look_angles.h"
#include "path_box.h"

namespace {

const TGeoPos kHome{46.0, 11.0, 650};

// `km` from home at `bearing`, on a sphere: only a place to put the DX.
TGeoPos DxAt(double km, double bearing, double height = 300)
{
    const double r = 6371.0;
    const double lat = DegToRad(kHome.lat);
    const double b = DegToRad(bearing);
    const double a = km / r;
    const double toLat = std::asin(std::sin(lat) * std::cos(a) + std::cos(lat) * std::sin(a) * std::cos(b));
    const double toLon =
        std::atan2(std::sin(b) * std::sin(a) * std::cos(lat), std::cos(a) - std::sin(lat) * std::sin(toLat));
    return {RadToDeg(toLat), kHome.lon + RadToDeg(toLon), height};
}

struct BoxCase {
    const char* name;
    TGeoPos dx;
    SeenElevation seen;
    bool common = true; // whether any point is seen from both ends
};

void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

SeenElevation Lowest(double degrees)
{
    return [degrees](PathEnd, double) { return degrees; };
}

// A ridge east of home from 30° to 120° at 2.5°, and a DX on a hill that
// works 0.5° below its horizon but is hemmed in by 3° to the south-west.
double Horizons(PathEnd end, double azimuth)
{
    if (end == PathEnd::Home)
        return azimuth >= 30 && azimuth <= 120 ? 2.5 : 0.0;
    return azimuth >= 180 && azimuth <= 270 ? 3.0 : -0.5;
}

class PathBoxTable : public ::testing::TestWithParam<BoxCase> {};

TEST_P(PathBoxTable, HoldsEveryPointSeenFromBothEndsAndLittleMore)
{
    const BoxCase& c = GetParam();
    const std::optional<BoxEdges> box = CommonViewBox(kHome, c.dx, c.seen);

    // Every aircraft at 12 km that home sees lies within 7° of home; a
    // finer grid where the edges are, since a narrow common view's tip can
    // fall between the coarse grid's points.
    std::optional<BoxEdges> grid;
    auto scan = [&](double latFrom, double latTo, double lonFrom, double lonTo, double step) {
        for (double lat = latFrom; lat <= latTo; lat += step) {
            for (double lon = lonFrom; lon <= lonTo; lon += step) {
                const TLookAngles home =
                    LookAngleValues(kHome.lat, kHome.lon, kHome.height, lat, lon, kPathBoxHeight);
                if (home.elevation < c.seen(PathEnd::Home, home.azimuth))
                    continue;
                const TLookAngles dx = LookAngleValues(c.dx.lat, c.dx.lon, c.dx.height, lat, lon, kPathBoxHeight);
                if (dx.elevation < c.seen(PathEnd::Dx, dx.azimuth))
                    continue;
                if (!grid)
                    grid = BoxEdges{lat, lat, lon, lon};
                grid->latMin = std::min(grid->latMin, lat);
                grid->latMax = std::max(grid->latMax, lat);
                grid->lonMin = std::min(grid->lonMin, lon);
                grid->lonMax = std::max(grid->lonMax, lon);
            }
        }
    };
    constexpr double kReach = 7.0;
    scan(kHome.lat - kReach, kHome.lat + kReach, kHome.lon - kReach / 0.6, kHome.lon + kReach / 0.6, 0.05);
    constexpr double kStep = 0.01;
    constexpr double kBand = 0.2;
    if (box) {
        scan(box->latMin - kBand, box->latMin + kBand, box->lonMin - kBand, box->lonMax + kBand, kStep);
        scan(box->latMax - kBand, box->latMax + kBand, box->lonMin - kBand, box->lonMax + kBand, kStep);
        scan(box->latMin - kBand, box->latMax + kBand, box->lonMin - kBand, box->lonMin + kBand, kStep);
        scan(box->latMin - kBand, box->latMax + kBand, box->lonMax - kBand, box->lonMax + kBand, kStep);
    }
    ASSERT_EQ(grid.has_value(), c.common);
    ASSERT_EQ(box.has_value(), c.common);
    if (!c.common)
        return;
    // Seen points outside the box would be aircraft the service is not
    // asked for; a box reaching further beyond them than the fine grid's
    // step (and a narrow tip between its points), credits spent on nothing.
    constexpr double kSlack = 3 * kStep;
    EXPECT_LE(box->latMin, grid->latMin);
    EXPECT_GE(box->latMax, grid->latMax);
    EXPECT_LE(box->lonMin, grid->lonMin);
    EXPECT_GE(box->lonMax, grid->lonMax);
    EXPECT_GT(box->latMin, grid->latMin - kSlack);
    EXPECT_LT(box->latMax, grid->latMax + kSlack);
    EXPECT_GT(box->lonMin, grid->lonMin - kSlack);
    EXPECT_LT(box->lonMax, grid->lonMax + kSlack);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, PathBoxTable,
    ::testing::Values(BoxCase{"Path300kmNorthEast", DxAt(300, 45), Lowest(0)},
                      BoxCase{"Path527kmNorth", DxAt(527.4, 17.5), Lowest(0)},
                      BoxCase{"Path750kmEastAtMinusHalf", DxAt(750, 90), Lowest(-0.5)},
                      BoxCase{"Path1000kmSouthWestAtMinusOne", DxAt(1000, 225), Lowest(-1.0)},
                      BoxCase{"Path1000kmAtZeroSeesNothingInCommon", DxAt(1000, 0), Lowest(0), false},
                      BoxCase{"Path400kmEastWithHorizons", DxAt(400, 80), Horizons},
                      BoxCase{"Path500kmNorthEastWithHorizons", DxAt(500, 40), Horizons}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(PathBox, TheLeadWidensEverySideByTenMinutesOfFlight)
{
    const TGeoPos dx = DxAt(527.4, 17.5);
    const BoxEdges common = *CommonViewBox(kHome, dx, Lowest(0));
    const BoxEdges box = *PathBox(kHome, dx, Lowest(0), kDefaultLeadMinutes);
    // 150 km north and south: about 1.35° of latitude.
    EXPECT_NEAR(box.latMax - common.latMax, 150.0 / 111.2, 0.02);
    EXPECT_NEAR(common.latMin - box.latMin, 150.0 / 111.2, 0.02);
    // East and west by 150 km where a degree is shortest, at the north edge.
    const double eastWest = 150.0 / (111.3 * std::cos(DegToRad(box.latMax)));
    EXPECT_NEAR(box.lonMax - common.lonMax, eastWest, 0.03);
    EXPECT_NEAR(common.lonMin - box.lonMin, eastWest, 0.03);
    // No lead: the common view alone.
    const BoxEdges none = *PathBox(kHome, dx, Lowest(0), 0);
    EXPECT_DOUBLE_EQ(none.latMax, common.latMax);
    EXPECT_DOUBLE_EQ(none.lonMin, common.lonMin);
}

TEST(PathBox, TextNamesTheEdgesAndTheirPrice)
{
    const struct {
        BoxEdges box;
        int credits;
        const char* text;
    } cases[] = {
        {{46.08, 49.93, 10.21, 16.79}, 2, "box 46.1\u201349.9\u00B0N, 10.2\u201316.8\u00B0E: 2 credits a query"},
        {{-3.0, 4.5, -2.25, 1.0}, 1, "box 3.0\u00B0S\u20134.5\u00B0N, 2.3\u00B0W\u20131.0\u00B0E: 1 credit a query"},
        {{-49.9, -46.1, -16.8, -10.2}, 2, "box 49.9\u201346.1\u00B0S, 16.8\u201310.2\u00B0W: 2 credits a query"},
        // Past 180° east, as a scatter point west of the meridian gives it.
        {{50.0, 55.0, 175.0, 185.0}, 3, "box 50.0\u201355.0\u00B0N, 175.0\u00B0E\u2013175.0\u00B0W: 3 credits a query"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PathBoxText(c.box, c.credits), c.text);
}

} // namespace
