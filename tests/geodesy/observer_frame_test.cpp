#include "observer_frame.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

namespace {

struct Place {
    double lat;
    double lon;
    double height;
};

// Steps between two doubles along the number line; 0 when equal (also +0 and -0).
std::uint64_t UlpsApart(double a, double b)
{
    auto ordered = [](double x) {
        const auto bits = std::bit_cast<std::int64_t>(x);
        return bits < 0 ? std::numeric_limits<std::int64_t>::min() - bits : bits;
    };
    const std::int64_t ia = ordered(a);
    const std::int64_t ib = ordered(b);
    return ia > ib ? static_cast<std::uint64_t>(ia) - static_cast<std::uint64_t>(ib)
                   : static_cast<std::uint64_t>(ib) - static_cast<std::uint64_t>(ia);
}

constexpr std::uint64_t kMaxUlps = 4;

// The frame against the function that works everything out per call.
void ExpectSameAsLookAngleValues(const ObserverFrame& frame, const Place& observer, const Place& target)
{
    const TLookAngles expected =
        LookAngleValues(observer.lat, observer.lon, observer.height, target.lat, target.lon, target.height);
    const TLookAngles got = frame.LookAt(target.lat, target.lon, target.height);
    const auto where = ::testing::Message() << "observer " << observer.lat << ", " << observer.lon << ", "
                                            << observer.height << " target " << target.lat << ", " << target.lon
                                            << ", " << target.height;
    EXPECT_LE(UlpsApart(got.azimuth, expected.azimuth), kMaxUlps) << where;
    EXPECT_LE(UlpsApart(got.elevation, expected.elevation), kMaxUlps) << where;
    EXPECT_LE(UlpsApart(got.distance, expected.distance), kMaxUlps) << where;
    EXPECT_EQ(LookAnglesTextOf(got).str(), LookAnglesTextOf(expected).str()) << where;
}

TEST(ObserverFrame, MatchesLookAngleValuesAtRandomPlaces)
{
    std::mt19937_64 random(20261217);
    std::uniform_real_distribution<double> latitude(-90.0, 90.0);
    // Beyond +-180 too: neither side wraps longitudes.
    std::uniform_real_distribution<double> longitude(-360.0, 360.0);
    std::uniform_real_distribution<double> ground(-100.0, 5000.0);
    std::uniform_real_distribution<double> flight(-500.0, 40000.0);
    std::uniform_real_distribution<double> near(-3.0, 3.0);

    for (int o = 0; o < 200; ++o) {
        const Place observer{latitude(random), longitude(random), ground(random)};
        const ObserverFrame frame(observer.lat, observer.lon, observer.height);
        for (int t = 0; t < 500; ++t) {
            // Most where a scatter box lies, the rest anywhere on the Earth.
            const bool close = t % 4 != 0;
            const Place target{close ? observer.lat + near(random) : latitude(random),
                               close ? observer.lon + near(random) : longitude(random), flight(random)};
            ExpectSameAsLookAngleValues(frame, observer, target);
            if (::testing::Test::HasFailure())
                return; // one place is enough to show it
        }
    }
}

// Where the arithmetic has its corners: on the radial line, on the normal
// line, at the poles, across the date line and whole turns apart.
TEST(ObserverFrame, MatchesLookAngleValuesAtTheCorners)
{
    const Place kCases[][2] = {
        {{46.0, 11.0, 650.0}, {46.0, 11.0, 650.0}},     // the observer itself
        {{46.0, 11.0, 650.0}, {46.0, 11.0, 12000.0}},   // straight above
        {{46.0, 11.0, 650.0}, {46.0, 11.0, 0.0}},       // straight below
        {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}},             // on the radial line
        {{0.0, 0.0, 0.0}, {0.0, 0.0, 10000.0}},
        {{46.0, 11.0, 650.0}, {45.9, 11.0, 300.0}},     // same meridian: 180 exactly
        {{90.0, 0.0, 0.0}, {89.5, 120.0, 10000.0}},     // observer at the pole
        {{-90.0, 45.0, 2800.0}, {-90.0, -45.0, 9000.0}},
        {{46.0, 11.0, 650.0}, {90.0, 0.0, 10000.0}},    // target at the pole
        {{10.0, 179.9, 0.0}, {10.2, -179.8, 11000.0}},  // across the date line
        {{10.0, -0.2, 0.0}, {10.3, 359.9, 11000.0}},    // a whole turn apart
        {{46.0, 371.0, 650.0}, {46.5, 11.5, 10000.0}},
        {{-0.0, -0.0, -0.0}, {0.0, 0.0, 0.0}},
        {{46.0, 11.0, 650.0}, {-46.0, -169.0, 10000.0}}, // the far side
    };
    for (const auto& [observer, target] : kCases)
        ExpectSameAsLookAngleValues(ObserverFrame(observer.lat, observer.lon, observer.height), observer, target);
}

// The reference rows reached through the frame.
TEST(ObserverFrame, GivesTheReferenceTexts)
{
    const ObserverFrame alps(46.0, 11.0, 650.0);
    struct Row {
        Place target;
        const char* text;
    };
    const Row kRows[] = {
        {{46.5, 11.5, 10000.0}, "34.6; 7.6; 68.3;"},   {{47.3, 9.2, 11000.0}, "317.0; 2.1;200.1;"},
        {{45.9, 11.0, 300.0}, "180.0;-1.9; 11.1;"},    {{46.0, 11.0, 650.0}, " 0.0; 0.0;  0.0;"},
        {{-40.0, -150.0, 10000.0}, "286.6;-82.4;12636."},
    };
    for (const Row& row : kRows)
        EXPECT_EQ(LookAnglesTextOf(alps.LookAt(row.target.lat, row.target.lon, row.target.height)), row.text)
            << row.text;
}

} // namespace
