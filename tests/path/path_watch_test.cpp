// The path as the windows get it: its state line, every aircraft measured
// against it, times counted from now, and the followed aircraft moved on.
#include "path_watch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "format_fixed.h"
#include "looked_at_aircraft.h"
#include "observer_frame.h"
#include "query_cost.h"
#include "path_text.h"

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

AircraftRecord Aircraft(std::int32_t number, double lat, double lon, double height, const StationState& st)
{
    return LookedAtAircraft(number, lat, lon, height, st);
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

// Motion no aircraft has (an answer's fault, up to 1e99 m/s or not finite):
// the aircraft is still measured and listed, its motion unknown, and its
// row's texts say so rather than showing a shift of 15 digits.
TEST(PathWatch, ImplausibleMotionIsMotionUnknown)
{
    const StationState st = Munich();
    const double now = 1'700'000'000;
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double speed, track, rate;
        bool known;
    } rows[] = {
        {230, 100, 5, true},        {-2000, 100, -500, true}, {1e99, 100, 0, false}, {1e17, 100, 0, false},
        {-1e99, 100, 0, false},     {2000.5, 100, 0, false},  {kNaN, 100, 0, false}, {kInf, 100, 0, false},
        {230, 1e99, 0, false},      {230, kNaN, 0, false},    {230, -kInf, 0, false}, {230, 100, 1e99, false},
        {230, 100, -500.5, false},  {230, 100, kNaN, false},
    };
    std::vector<AircraftRecord> aircraft;
    for (const auto& row : rows) {
        AircraftRecord a = Moving(Aircraft(static_cast<std::int32_t>(aircraft.size() + 1), 50.3, 12.2, 11000, st),
                                  now, row.speed, row.track);
        a.verticalRate = row.rate;
        aircraft.push_back(a);
    }
    PathWatch watch;
    watch.Configure(kBerlin);
    watch.Update(st, aircraft, now);
    ASSERT_TRUE(watch.On());
    ASSERT_EQ(watch.Rows().size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(testing::Message() << rows[i].speed << " m/s, " << rows[i].track << " deg, " << rows[i].rate
                                        << " m/s up");
        const PathRow& row = watch.Rows()[i];
        EXPECT_EQ(row.aircraft.number, aircraft[i].number);
        const PathRowText t = PathRowTextOf(row, true);
        if (rows[i].known) {
            ASSERT_TRUE(row.figures.dopplerHz);
            EXPECT_LT(std::fabs(*row.figures.dopplerHz), 2000.0);
            EXPECT_NE(t.doppler, "\xe2\x80\x93");
            continue;
        }
        EXPECT_EQ(row.figures.crossing, Crossing::NoMotion);
        EXPECT_FALSE(row.figures.dopplerHz);
        EXPECT_EQ(t.crossing, "\xe2\x80\x93");
        EXPECT_EQ(t.doppler, "\xe2\x80\x93");
        EXPECT_NE(t.spoken.find("motion unknown"), std::string::npos) << t.spoken;
    }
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

// The budget rides on the path: on with a frequency and usable keys, each
// aircraft seen from both ends then carries its link; an unusable key or no
// frequency turns it off with the reason, and the path goes on as before.
TEST(PathWatch, TheBudgetIsOnOnlyWithAFrequencyAndUsableKeys)
{
    const StationState st = Munich();
    const double now = 1'700'000'000;
    std::vector<AircraftRecord> aircraft = {
        Moving(Aircraft(1, 50.3, 12.2, 11000, st), now, 230, 100),
        Moving(Aircraft(2, 50.1, 12.0, 11000, st), now, 230, 15),
        Moving(Aircraft(3, 48.2, 11.1, 1500, st), now, 120, 270),
    };
    aircraft[0].category = EmitterCategory::Heavy;
    PathWatch watch;
    watch.Configure(kBerlin);
    watch.Update(st, aircraft, now);
    ASSERT_TRUE(watch.BudgetOn());
    EXPECT_EQ(watch.BudgetStatusText(), "");
    ASSERT_TRUE(watch.FiguresOf(1)->link);
    EXPECT_TRUE(watch.FiguresOf(1)->link->sizeKnown);
    ASSERT_TRUE(watch.FiguresOf(2)->link);
    EXPECT_FALSE(watch.FiguresOf(2)->link->sizeKnown); // no category: RcsDbsm
    EXPECT_FALSE(watch.FiguresOf(3)->link);            // seen from one end only
    EXPECT_EQ(watch.Rule(), RankRule::View);

    BudgetSettings margin;
    margin.pathRank = "margin";
    watch.ConfigureBudget(margin);
    watch.Update(st, aircraft, now);
    EXPECT_EQ(watch.Rule(), RankRule::Margin);
    ASSERT_EQ(watch.Ranked().size(), 2u);
    EXPECT_EQ(watch.Ranked().front().aircraft.number, 1); // the heavy, 10 dB over RcsDbsm's 20

    const struct {
        PathSettings path;
        BudgetSettings budget;
        const char* status;
    } off[] = {
        {{"JO62QM", "40", "0.0", "0", "0"}, margin,
         "The link budget needs a frequency. The link budget is off; the path itself still works."},
        {kBerlin, [] { BudgetSettings b; b.pathRank = "margin"; b.bandwidthHz = "0"; return b; }(),
         "Bandwidth \"0\" must be a number of Hz above 0 up to 1000000. The link budget is off; the path itself "
         "still works."},
        {kBerlin, [] { BudgetSettings b; b.txPowerW = "1e12"; return b; }(),
         "Transmitter power \"1e12\" must be a number of watts above 0 up to 100000. The link budget is off; the "
         "path itself still works."},
    };
    for (const auto& c : off) {
        SCOPED_TRACE(c.status);
        watch.Configure(c.path);
        watch.ConfigureBudget(c.budget);
        watch.Update(st, aircraft, now);
        EXPECT_TRUE(watch.On());
        EXPECT_FALSE(watch.BudgetOn());
        EXPECT_EQ(watch.BudgetStatusText(), c.status);
        // A key's fault shows on the path's own line too, after its length.
        const bool fault = c.path.frequencyMHz != "0";
        EXPECT_EQ(watch.StatusText().find(c.status) != std::string::npos, fault) << watch.StatusText();
        EXPECT_EQ(watch.StatusText().rfind("DX JO62QM: ", 0), 0u) << watch.StatusText();
        EXPECT_EQ(watch.Rule(), RankRule::View);
        EXPECT_EQ(watch.Ranked().size(), 2u);
        EXPECT_FALSE(watch.FiguresOf(1)->link);
    }
    // No path, no budget line: the path's own line says why.
    watch.Configure(PathSettings{});
    watch.ConfigureBudget(margin);
    watch.Update(st, aircraft, now);
    EXPECT_FALSE(watch.BudgetOn());
    EXPECT_EQ(watch.BudgetStatusText(), "");
}

} // namespace
