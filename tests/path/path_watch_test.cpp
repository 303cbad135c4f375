// The path as the windows get it: its state line, every aircraft measured
// against it, times counted from now, and the followed aircraft moved on.
#include "path_watch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "format_fixed.h"
#include "observer_frame.h"
#include "query_cost.h"

namespace {

// Own station near Munich, DX JO62QM (Berlin), about 530 km to the north.
StationState Munich()
{
    StationState st;
    st.QthLat = 48.0;
    st.QthLon = 11.0;
    st.QthAlt = 500;
    return st;
}

const PathSettings kBerlin{"JO62QM", "40", "0.0", "144.300", "0"};

// An aircraft with its own look angles worked out, as the poll leaves it.
AircraftRecord Aircraft(std::int32_t number, double lat, double lon, double height, const StationState& st)
{
    AircraftRecord a;
    a.number = number;
    a.callSign = "AC" + std::to_string(number);
    a.latitude = lat;
    a.longitude = lon;
    a.altitude = height;
    const TLookAngles look = ObserverFrame(st.QthLat, st.QthLon, st.QthAlt).LookAt(lat, lon, height);
    a.azimuth = look.azimuth;
    a.elevation = look.elevation;
    a.distance = look.distance;
    return a;
}

AircraftRecord Moving(AircraftRecord a, double reportedAt, double speed, double track)
{
    a.positionTime = reportedAt;
    a.groundSpeed = speed;
    a.track = track;
    a.verticalRate = 0.0;
    return a;
}

TEST(PathWatch, TheStateLineSaysWhyThePathIsOff)
{
    const struct {
        const char* what;
        PathSettings settings;
        StationState own;
        const char* status;
    } cases[] = {
        {"no DX station", PathSettings{}, Munich(), "No DX station set."},
        {"a bad text", PathSettings{"JO62QM", "40", "x", "0", "0"}, Munich(),
         "Lowest elevation \"x\" must be a number of degrees from -90 to 90."},
        {"the DX on the own spot",
         kBerlin,
         [] {
             StationState st;
             st.QthLat = 52.5 + 0.5 / 24; // JO62QM's centre
             st.QthLon = 12.0 + 16.5 / 12;
             return st;
         }(),
         "The DX station JO62QM is at your own station: a path needs two places at least 1 km apart."},
        {"the DX at the antipode",
         kBerlin,
         [] {
             StationState st;
             st.QthLat = -(52.5 + 0.5 / 24);
             st.QthLon = 12.0 + 16.5 / 12 - 180;
             return st;
         }(),
         "The DX station JO62QM is nearly opposite yours on the globe: the path between you is not unique."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PathWatch watch;
        watch.Configure(c.settings);
        watch.Update(c.own, {Aircraft(1, 50.0, 12.0, 11000, c.own)}, 0);
        EXPECT_FALSE(watch.On());
        EXPECT_EQ(watch.StatusText(), c.status);
        EXPECT_TRUE(watch.Rows().empty());
        EXPECT_TRUE(watch.Ranked().empty());
        EXPECT_EQ(watch.FiguresOf(1), nullptr);
        EXPECT_FALSE(watch.DxAzimuth().has_value());
        EXPECT_FALSE(watch.Now(Aircraft(1, 50.0, 12.0, 11000, c.own), 0, 30).has_value());
    }
}

TEST(PathWatch, FollowsTheSettingsAndTheOwnStation)
{
    PathWatch watch;
    watch.Configure(kBerlin);
    StationState st = Munich();
    watch.Update(st, {}, 0);
    ASSERT_TRUE(watch.On());
    PathRefusal why;
    const auto line = PathLine::Between({48.0, 11.0, 500}, {52.5 + 0.5 / 24, 12.0 + 16.5 / 12, 40}, why);
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(watch.StatusText(), "DX JO62QM: " + FormatFixed(line->Length() / 1000, 1, 1) + " km at " +
                                      FormatFixed(line->OwnAzimuth(), 1, 1) + "\xc2\xb0");
    EXPECT_NEAR(*watch.PathLengthKm(), 530, 3);
    EXPECT_NEAR(*watch.DxAzimuth(), 18.5, 1);

    // The own station moves (fields edited between runs): the path follows.
    st.QthLat = 47.0;
    watch.Update(st, {}, 0);
    EXPECT_NEAR(*watch.PathLengthKm(), 637, 3);

    // New settings apply at the next update, not before.
    watch.Configure(PathSettings{});
    EXPECT_TRUE(watch.On());
    watch.Update(st, {}, 0);
    EXPECT_FALSE(watch.On());
    EXPECT_EQ(watch.StatusText(), "No DX station set.");
}

TEST(PathWatch, EveryAircraftIsMeasuredAndTheBothEndsOnesRanked)
{
    const StationState st = Munich();
    const double now = 1'700'000'000;
    // 1 and 2 near the middle of the path at cruise height; 3 low near the
    // own station, below the DX's horizon; 4 without motion.
    const std::vector<AircraftRecord> aircraft = {
        Moving(Aircraft(1, 50.3, 12.2, 11000, st), now, 230, 100),
        Moving(Aircraft(2, 50.1, 12.0, 11000, st), now, 230, 15),
        Moving(Aircraft(3, 48.2, 11.1, 1500, st), now, 120, 270),
        Aircraft(4, 50.2, 12.1, 10000, st),
    };
    PathWatch watch;
    watch.Configure(kBerlin);
    watch.Update(st, aircraft, now);
    ASSERT_TRUE(watch.On());
    ASSERT_EQ(watch.Rows().size(), 4u);

    PathRefusal why;
    const auto line = PathLine::Between({48.0, 11.0, 500}, {52.5 + 0.5 / 24, 12.0 + 16.5 / 12, 40}, why);
    const PathGeometry geometry(*line, {48.0, 11.0, 500}, {52.5 + 0.5 / 24, 12.0 + 16.5 / 12, 40}, 0.0, 144.3e6);
    for (std::size_t i = 0; i < aircraft.size(); ++i) {
        SCOPED_TRACE(i + 1);
        const PathFigures expected = geometry.FiguresOf(aircraft[i]);
        const PathFigures* got = watch.FiguresOf(aircraft[i].number);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->seenFromBoth, expected.seenFromBoth);
        EXPECT_EQ(got->crossTrackKm, expected.crossTrackKm);
        EXPECT_EQ(got->commonViewSeconds, expected.commonViewSeconds);
        EXPECT_EQ(got->dopplerHz, expected.dopplerHz);
        EXPECT_FALSE(std::isnan(got->dx.elevation));
    }
    EXPECT_FALSE(watch.FiguresOf(3)->seenFromBoth);
    EXPECT_EQ(watch.FiguresOf(9), nullptr);

    std::vector<std::int32_t> ranked;
    for (const PathRow& row : watch.Ranked())
        ranked.push_back(row.aircraft.number);
    std::vector<std::int32_t> expected;
    for (const PathRow& row : RankedPath(watch.Rows()))
        expected.push_back(row.aircraft.number);
    EXPECT_EQ(ranked, expected);
    EXPECT_EQ(ranked.size(), 3u); // 1, 2 and 4; not 3
}

// A crowded poll is shared between two threads: every row still holds its own
// aircraft's figures, in track-list order.
TEST(PathWatch, ACrowdedPollGivesEachAircraftItsOwnFigures)
{
    const StationState st = Munich();
    const double now = 1'700'000'000;
    std::vector<AircraftRecord> aircraft;
    for (int i = 0; i < 4001; ++i) {
        AircraftRecord a = Aircraft(i + 1, 49.0 + (i % 61) * 0.04, 10.5 + (i % 53) * 0.05, 9000 + (i % 7) * 500, st);
        if (i % 5 != 0)
            a = Moving(a, now - (i % 9), 200 + i % 60, (i * 37) % 360);
        aircraft.push_back(a);
    }
    PathWatch watch;
    watch.Configure(kBerlin);
    watch.Update(st, aircraft, now);
    ASSERT_EQ(watch.Rows().size(), aircraft.size());

    PathWatch one;
    one.Configure(kBerlin);
    std::size_t both = 0;
    for (std::size_t i = 0; i < aircraft.size(); ++i) {
        one.Update(st, {aircraft[i]}, now);
        const PathRow& row = watch.Rows()[i];
        const PathRow& alone = one.Rows().front();
        ASSERT_EQ(row.aircraft.number, aircraft[i].number);
        ASSERT_EQ(row.figures.seenFromBoth, alone.figures.seenFromBoth) << i;
        ASSERT_EQ(row.figures.crossTrackKm, alone.figures.crossTrackKm) << i;
        ASSERT_EQ(row.figures.crossingSeconds, alone.figures.crossingSeconds) << i;
        ASSERT_EQ(row.figures.commonViewSeconds, alone.figures.commonViewSeconds) << i;
        ASSERT_EQ(row.figures.dopplerHz, alone.figures.dopplerHz) << i;
        both += row.figures.seenFromBoth;
    }
    EXPECT_GT(both, 100u);
    ASSERT_EQ(watch.Ranked().size(), both);
    for (std::size_t i = 1; i < watch.Ranked().size(); ++i)
        EXPECT_TRUE(RanksBefore(watch.Ranked()[i - 1], watch.Ranked()[i])) << i;
}

// Figures are those of the report; the window shows them counted from now.
TEST(PathWatch, TimesCountFromNow)
{
    const StationState st = Munich();
    const double reported = 1'700'000'000;
    // Flying across the path towards it, a few kilometres off.
    const AircraftRecord a = Moving(Aircraft(1, 50.2, 11.75, 11000, st), reported, 230, 95);
    PathRefusal why;
    const TGeoPos dx{52.5 + 0.5 / 24, 12.0 + 16.5 / 12, 40};
    const PathGeometry geometry(*PathLine::Between({48.0, 11.0, 500}, dx, why), {48.0, 11.0, 500}, dx, 0.0, 0);
    const PathFigures atReport = geometry.FiguresOf(a);
    ASSERT_EQ(atReport.crossing, Crossing::Ahead);
    ASSERT_GT(atReport.crossingSeconds, 20);
    ASSERT_TRUE(atReport.commonViewSeconds.has_value());

    PathWatch watch;
    watch.Configure(kBerlin);
    watch.Update(st, {a}, reported + 12);
    const PathFigures* later = watch.FiguresOf(1);
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->crossing, Crossing::Ahead);
    EXPECT_NEAR(later->crossingSeconds, atReport.crossingSeconds - 12, 1e-9);
    EXPECT_NEAR(*later->commonViewSeconds, *atReport.commonViewSeconds - 12, 1e-9);

    // Reported before it crossed, and now beyond: it moves away.
    watch.Update(st, {a}, reported + atReport.crossingSeconds + 5);
    EXPECT_EQ(watch.FiguresOf(1)->crossing, Crossing::MovingAway);

    // A report from a clock ahead of ours is not aged.
    watch.Update(st, {a}, reported - 30);
    EXPECT_EQ(watch.FiguresOf(1)->crossingSeconds, atReport.crossingSeconds);
}

TEST(PathWatch, TheFollowedAircraftMovesOnEachSecond)
{
    const StationState st = Munich();
    const double reported = 1'700'000'000;
    const AircraftRecord a = Moving(Aircraft(1, 50.2, 11.75, 11000, st), reported, 230, 95);
    PathWatch watch;
    watch.Configure(kBerlin);
    watch.Update(st, {a}, reported);

    const auto now = watch.Now(a, reported + 10, 30);
    ASSERT_TRUE(now.has_value());
    // About 2.3 km east, and its own look angles worked out there.
    EXPECT_NEAR(now->aircraft.longitude - a.longitude, 2300 / (111320 * std::cos(50.2 * 3.14159265 / 180)), 0.002);
    const TLookAngles look = ObserverFrame(st.QthLat, st.QthLon, st.QthAlt)
                                 .LookAt(now->aircraft.latitude, now->aircraft.longitude, now->aircraft.altitude);
    EXPECT_DOUBLE_EQ(now->aircraft.azimuth, look.azimuth);
    EXPECT_DOUBLE_EQ(now->aircraft.elevation, look.elevation);
    // Ten seconds nearer the crossing.
    EXPECT_NEAR(now->figures.crossingSeconds, watch.FiguresOf(1)->crossingSeconds - 10, 0.5);

    // Beyond the longest extrapolation it is held where it was reported.
    const auto held = watch.Now(a, reported + 100, 30);
    EXPECT_EQ(held->aircraft.latitude, a.latitude);
    EXPECT_EQ(held->aircraft.longitude, a.longitude);
}

} // namespace

namespace {

// The box cut to the path: worked out with the path, shown in its line,
// gone with it; a key that cannot be used says so and asks no box.
TEST(PathWatch, TheServiceBoxFollowsThePathAndItsKeys)
{
    PathWatch watch;
    watch.Configure(kBerlin);
    const StationState own = Munich();

    // Off by default: the path's line alone.
    EXPECT_FALSE(watch.ServiceBox(own));
    const std::string pathLine = watch.StatusText();
    EXPECT_EQ(pathLine.find("box"), std::string::npos);

    watch.ConfigureBox({"1", "10"});
    const std::optional<BoxEdges> box = watch.ServiceBox(own);
    ASSERT_TRUE(box);
    // Both ends see 12 km some 400 km out; ten minutes of flight on top.
    EXPECT_LT(box->latMin, own.QthLat);
    EXPECT_GT(box->latMax, 52.5);
    EXPECT_EQ(watch.StatusText(), pathLine + "; " + PathBoxText(*box, CreditsPerQuery(box->Area())));
    EXPECT_NE(watch.StatusText().find(": 2 credits a query"), std::string::npos) << watch.StatusText();

    // Without the lead, a smaller box.
    watch.ConfigureBox({"1", "0"});
    const std::optional<BoxEdges> tight = watch.ServiceBox(own);
    ASSERT_TRUE(tight);
    EXPECT_LT(tight->Area(), box->Area());

    // No path, no box.
    watch.Configure(PathSettings{});
    EXPECT_FALSE(watch.ServiceBox(own));
    EXPECT_EQ(watch.StatusText(), "No DX station set.");

    const struct {
        PathBoxSettings keys;
        const char* problem;
    } bad[] = {
        {{"yes", "10"}, "; PathBox \"yes\" must be 0 or 1."},
        {{"1", "-1"}, "; PathLeadMinutes \"-1\" must be a number of minutes from 0 to 120."},
        {{"1", "121"}, "; PathLeadMinutes \"121\" must be a number of minutes from 0 to 120."},
        {{"1", "ten"}, "; PathLeadMinutes \"ten\" must be a number of minutes from 0 to 120."},
    };
    watch.Configure(kBerlin);
    for (const auto& c : bad) {
        watch.ConfigureBox(c.keys);
        EXPECT_FALSE(watch.ServiceBox(own)) << c.problem;
        EXPECT_EQ(watch.StatusText(), pathLine + c.problem);
    }
}

} // namespace
