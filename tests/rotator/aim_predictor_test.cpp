#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "aim_rules.h"
#include "angle_text.h"
#include "fake_connection.h"
#include "fake_window.h"
#include "predicted_steering.h"
#include "rotator_options.h"
#include "rotator_session.h"
#include "station.h"

namespace {

constexpr double kReported = 1'765'000'000.0; // the aircraft's time of position

WallTime At(double unixSeconds)
{
    return WallTime(std::chrono::duration_cast<WallClock::duration>(std::chrono::duration<double>(unixSeconds)));
}

// 100 km east of the observer and flying north at 250 m/s: the azimuth
// turns by about 0.14 degrees a second.
AircraftRecord Crossing()
{
    AircraftRecord r;
    r.number = 1;
    r.callSign = "SWR123";
    r.latitude = 46.0;
    r.longitude = 12.3;
    r.altitude = 10000;
    r.positionTime = kReported;
    r.groundSpeed = 250;
    r.track = 0;
    r.verticalRate = 0;
    return r;
}

// The value the follower would publish for a record.
std::string Published(const AircraftRecord& r, const StationState& st)
{
    const TLookAngles a = LookAngleValues(st.QthLat, st.QthLon, st.QthAlt, r.latitude, r.longitude, r.altitude);
    char text[64];
    std::snprintf(text, sizeof text, "%s/%.1f/%.1f/%.1f", r.callSign.c_str(), a.azimuth, a.elevation, a.distance);
    return text;
}

std::string Command(double azimuth, double elevation)
{
    char text[64];
    std::snprintf(text, sizeof text, "P %.2f %.2f", azimuth, elevation);
    return text;
}

// A station following one aircraft, a session on a fake connection whose
// daemon answers every command at once, and the steering between them, on
// the test's clocks. Every tick the platform would give is the test's.
struct Rig {
    Rig()
        : station(window),
          session(connection, RotatorSession::Timing{}, steady.Function()),
          predictor(station, predict, [this] { return At(now); }, session)
    {
        station.state.QthLat = 46.0;
        station.state.QthLon = 11.0;
        station.state.QthAlt = 650;
        station.state.Running = true;
        station.state.TrackNr = 1;
        station.state.TrackCall = "SWR123";
        station.aircraft = {Crossing()};
        predictor.onChanged = [this] { ++changes; };
        predictor.onSteering = [this](bool on) { ticking = on; };
    }

    void Start()
    {
        session.Configure(ReadRotatorOptions(RotatorSettings{"127.0.0.1:4533", "0", "0.1", {}}));
        session.OnConnected();
        daemon.Serve(connection, session);
    }

    void Publish(const std::string& value, bool found = true)
    {
        predictor.Published(value, found);
        daemon.Serve(connection, session);
    }
    void TickAt(double time)
    {
        now = time;
        steady.Advance(std::chrono::seconds(1));
        session.Tick();
        predictor.Tick();
        daemon.Serve(connection, session);
    }
    std::string LastTarget() const { return connection.Targets().empty() ? "" : connection.Targets().back(); }
    std::string Expected(double time) const
    {
        const AircraftRecord r = station.aircraft.back();
        const TPrediction p = PredictPosition({r.latitude, r.longitude, r.altitude},
                                              TMotion{*r.positionTime, *r.groundSpeed, *r.track, *r.verticalRate},
                                              time, 30);
        const TLookAngles a = LookAngleValues(46.0, 11.0, 650, p.position.lat, p.position.lon, p.position.height);
        return Command(a.azimuth, a.elevation);
    }

    double now = kReported + 5;
    int changes = 0;      // onChanged calls
    bool ticking = false; // as the platform's timer stands
    FakeWindow window;
    Station station;
    PredictSettings predict;
    ManualClock steady;
    FakeConnection connection;
    DummyRotator daemon;
    RotatorSession session;
    PredictedSteering predictor;
};

TEST(AimPredictor, AimsWhereTheAircraftIsNowAndMovesOnEachSecond)
{
    Rig rig;
    rig.Start();
    const std::string value = Published(rig.station.aircraft[0], rig.station.state);
    const std::optional<Aim> published = AnglesOfPublishedValue(value);
    ASSERT_TRUE(published);

    rig.Publish(value);
    EXPECT_TRUE(rig.ticking);
    EXPECT_EQ(rig.changes, 1);
    EXPECT_EQ(rig.LastTarget(), rig.Expected(kReported + 5));
    ASSERT_TRUE(rig.predictor.Latest());
    EXPECT_EQ(rig.predictor.Latest()->kind, PredictionKind::Extrapolated);
    EXPECT_DOUBLE_EQ(rig.predictor.Latest()->seconds, 5.0);
    // Five seconds of flight are worth more than the step: not the text's angles.
    EXPECT_GT(WrappedDifference(rig.predictor.Latest()->angles.azimuth, published->azimuth), 0.5);

    for (int second = 6; second <= 9; ++second) {
        rig.TickAt(kReported + second);
        EXPECT_EQ(rig.LastTarget(), rig.Expected(kReported + second)) << second;
    }
    EXPECT_EQ(rig.connection.Targets().size(), 5u);
    EXPECT_EQ(rig.changes, 5);
    EXPECT_EQ(rig.predictor.ShortText(), "predicted " + AngleText({rig.predictor.Latest()->angles.azimuth,
                                                                    rig.predictor.Latest()->angles.elevation}));
    EXPECT_NE(rig.predictor.FullText().find("for SWR123"), std::string::npos);
    EXPECT_NE(rig.predictor.FullText().find("9 s after its last report"), std::string::npos);
    EXPECT_EQ(rig.predictor.HoldText(), "");
}

// When prediction does not steer, and what the antenna does instead.
struct StillCase {
    const char* name;
    std::function<void(Rig&)> setUp;
    bool found;                // the publication names an aircraft
    bool textAimed;            // the publication's own angles are sent
    std::optional<PredictionKind> shown;
    const char* holdText;
    bool ticking; // the once-a-second ticks go on
};

const StillCase kStill[] = {
    {"reset value", [](Rig&) {}, false, false, std::nullopt, "", false},
    {"no motion data", [](Rig& r) { r.station.aircraft[0].track.reset(); }, true, true,
     PredictionKind::HeldNoMotion,
     "Not predicted for SWR123: the data give no speed, track, vertical rate or time of position; the antenna "
     "follows each poll.",
     true},
    {"report older than PredictMaxSeconds", [](Rig& r) { r.predict.maxSeconds = "4"; }, true, true,
     PredictionKind::HeldTooOld,
     "Not predicted for SWR123: its last report is 7 s old, more than PredictMaxSeconds; the antenna follows each "
     "poll.",
     true},
    {"Predict=0", [](Rig& r) { r.predict.enabled = "0"; }, true, true, std::nullopt, "", false},
    // The ticks go on and find nothing to steer until requests are back.
    {"data requests off", [](Rig& r) { r.station.state.Running = false; }, true, true, std::nullopt, "", true},
};

TEST(AimPredictor, LeavesTheAntennaToThePollWhenItCannotPredict)
{
    for (const StillCase& c : kStill) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.Start();
        // A target from before, so that a hold is seen as nothing new.
        rig.Publish(Published(rig.station.aircraft[0], rig.station.state));
        const std::size_t before = rig.connection.Targets().size();
        ASSERT_EQ(before, 1u);
        c.setUp(rig);

        AircraftRecord moved = rig.station.aircraft[0];
        moved.longitude = 12.6; // far enough from the first target to be sent
        rig.station.aircraft[0] = moved;
        const std::string value = c.found ? Published(moved, rig.station.state) : "RESET";
        rig.Publish(value, c.found);
        if (c.textAimed) {
            const std::optional<Aim> text = AnglesOfPublishedValue(value);
            ASSERT_TRUE(text);
            EXPECT_EQ(rig.LastTarget(), Command(text->azimuth, text->elevation));
        }
        const std::size_t afterPoll = rig.connection.Targets().size();
        EXPECT_EQ(afterPoll, before + (c.textAimed ? 1 : 0));
        EXPECT_EQ(rig.session.Holding(), !c.found);
        EXPECT_EQ(rig.ticking, c.ticking);
        EXPECT_EQ(rig.predictor.Steering(), c.ticking);

        rig.TickAt(kReported + 6);
        rig.TickAt(kReported + 7);
        EXPECT_EQ(rig.connection.Targets().size(), afterPoll); // the antenna holds between polls
        EXPECT_EQ(rig.predictor.Latest().has_value(), c.shown.has_value());
        if (c.shown && rig.predictor.Latest()) {
            EXPECT_EQ(rig.predictor.Latest()->kind, *c.shown);
        }
        EXPECT_EQ(rig.predictor.HoldText(), c.holdText);
        EXPECT_EQ(rig.predictor.ShortText(), ""); // the panel claims no prediction
    }
}

// The operator stops data requests: prediction stops steering at the next
// tick, and a later reset value keeps it stopped once requests are back on.
TEST(AimPredictor, StopsWithDataRequestsAndAfterTheResetValue)
{
    Rig rig;
    rig.Start();
    rig.Publish(Published(rig.station.aircraft[0], rig.station.state));
    ASSERT_TRUE(rig.predictor.Latest());
    rig.station.state.Running = false;
    rig.TickAt(kReported + 8);
    EXPECT_FALSE(rig.predictor.Latest());
    rig.station.state.Running = true;
    rig.Publish("RESET", false);
    EXPECT_FALSE(rig.ticking);
    const std::size_t sent = rig.connection.Targets().size();
    rig.TickAt(kReported + 9);
    EXPECT_FALSE(rig.predictor.Latest());
    EXPECT_EQ(rig.connection.Targets().size(), sent);
    EXPECT_TRUE(rig.session.Holding());
}

} // namespace
