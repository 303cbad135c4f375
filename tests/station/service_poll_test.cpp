/*
 * Drives the OpenSky poll through its timer function against a local fake service over real curl,
 * on a clock the fixture owns. It checks what reaches the window: the service status panel, the
 * track lines, the texts published for the followed track and the raw log. Each Tick moves the
 * clock and then calls OpenSkyTimerTimer once. The fake's request count then shows whether that
 * tick sent a query. The cases cover the credit count and its rate-limit wait, the retry time held
 * to a day, the back-off after failures, and redirects.
 */
#include "poll.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "fake_opensky.h"
#include "fake_window.h"
#include "poll_answer.h"
#include "service_text.h"
#include "state_vectors.h"
#include "track_follower.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;
using std::chrono::seconds;

namespace {

// The box is the scatter point plus and minus ScatterRadius degrees, rounded to four places:
// 46.7292 − 0.7 = 46.0292 and 11.625 + 0.7 = 12.3250.
constexpr const char* kQuery = "lamin=46.0292&lomin=10.9250&lamax=47.4292&lomax=12.3250";
const StateVector kSwiss{"4b1815", "SWR123  ", "Switzerland", "11.5", "46.5", "10000.0"};
const std::string kSwissLine =
    "1: SWR123:   Az=34.6\xB0   El= 7.6\xB0   Dis= 68.3km     (46.5\xB0 / 11.5\xB0 / 10000m)";

// The poll against the fake service through real curl, on a clock the test
// moves.
class ServicePollTest : public ::testing::Test {
protected:
    // window is declared before station, so it already exists when the station is built from it.
    ServicePollTest() : station(window)
    {
        StationState& st = station.state;
        st.QthLat = 46.0;
        st.QthLon = 11.0;
        st.QthAlt = 650;
        st.ScatterLat = 46.7291666666667; // JN56TR
        st.ScatterLon = 11.625;
        st.ScatterRadius = 0.7;
        // Both addresses point at the fake, so the station's requests go to it and not to the
        // public service.
        st.QueryBase = service.StatesBase();
        st.TokenUrl = service.TokenUrl();
        st.PollSeconds = 10;
        station.fetchTimeoutMs = 20000;
        // The station asks this lambda for the time, so the time moves only when Tick moves it.
        station.clock = [this] { return now; };
        service.SetBody(AnswerJson({kSwiss}));
        // Follow SWR123, so that every publication shows.
        st.TrackNr = 1;
        st.TrackCall = "SWR123";
    }

    // One timer tick, `after` the one before.
    void Tick(seconds after = seconds(10))
    {
        // The clock moves before the timer runs, so the timer sees the new time. The default step
        // equals PollSeconds.
        now += after;
        OpenSkyTimerTimer(station);
    }

    FakeOpenSky service;
    FakeWindow window;
    Station station;
    // A fixed start keeps the clock texts in the status panel the same on every run.
    WallTime now = WallClock::from_time_t(1'800'000'000);
};

TEST_F(ServicePollTest, AnonymousUntilTheRateLimitThenNoRequestDuringTheWait)
{
    service.SetCredits(2, 0);
    service.SetRetryAfter(600);

    Tick();
    EXPECT_THAT(window.serviceStatus, StartsWith("OpenSky: 1 credit left, lasts to "));
    EXPECT_THAT(window.tracks, ElementsAre(kSwissLine));
    EXPECT_EQ(window.ddeItemTexts.back(), "SWR123/34.6/7.6/68.3");
    Tick();
    EXPECT_EQ(window.serviceStatus, "OpenSky: 0 credits left, too few for another query");

    // The credits are gone: 429, and the follower offers the reset value.
    Tick();
    EXPECT_EQ(service.StatesRequests(), 3);
    EXPECT_THAT(window.serviceStatus, StartsWith("OpenSky: rate limit reached, next try "));
    EXPECT_THAT(window.serviceStatus, HasSubstr("(in 10:00)"));
    EXPECT_THAT(window.tracks, IsEmpty());
    EXPECT_EQ(window.ddeItemTexts.back(), kResetValue);
    const std::size_t publications = window.ddeItemTexts.size();
    const std::vector<std::string> raw = window.raw;

    // The wait: the timer ticks, nothing goes out, the panel counts down,
    // the reset value stays without being published again.
    for (int tick = 0; tick < 5; ++tick)
        Tick();
    EXPECT_EQ(service.StatesRequests(), 3);
    // Five ticks of 10 s leave 600 − 50 = 550 s of the wait, shown as 9:10.
    EXPECT_THAT(window.serviceStatus, HasSubstr("(in 9:10)"));
    EXPECT_EQ(window.ddeItemTexts.size(), publications);
    EXPECT_EQ(window.raw, raw);

    // The retry time has come: the next tick asks again.
    service.SetCredits(400, 0);
    // 550 s more reaches the 600 s retry time exactly, so this tick queries again.
    Tick(seconds(550));
    EXPECT_EQ(service.StatesRequests(), 4);
    // 399 credits at one query every 10 s last 399 × 10 = 3990 s from now.
    EXPECT_EQ(window.serviceStatus, "OpenSky: 399 credits left, lasts to " + ClockText(now + seconds(3990)));
    EXPECT_THAT(window.tracks, ElementsAre(kSwissLine));
}

TEST_F(ServicePollTest, RateLimitWithAHugeRetryTimeWaitsADay)
{
    service.SetCredits(0, 0);
    service.SetRetryAfter(1'000'000'000);
    Tick();
    // The retry time of 1,000,000,000 s is held to one day, 86400 s.
    EXPECT_THAT(window.serviceStatus, HasSubstr("(in 24:00:00)"));
    // Twenty seconds short of the day no request goes out; the next 20 s reach it.
    Tick(seconds(24 * 3600 - 20));
    EXPECT_EQ(service.StatesRequests(), 1);
    Tick(seconds(20));
    EXPECT_EQ(service.StatesRequests(), 2);
}

// 5xx and no answer at all: three tries on three ticks, then 30 s, 60 s, ...
TEST_F(ServicePollTest, FailuresBackOffAndTheFirstAnswerEndsIt)
{
    service.SetDown(true);
    for (int tick = 1; tick <= 3; ++tick) {
        Tick();
        EXPECT_EQ(service.StatesRequests(), tick);
    }
    EXPECT_THAT(window.serviceStatus, StartsWith("OpenSky: HTTP 503: service unavailable; next try "));
    // After the third failure in a row the wait is 30 s.
    EXPECT_THAT(window.serviceStatus, HasSubstr("(in 0:30)"));
    EXPECT_EQ(window.ddeItemTexts.back(), kResetValue);
    Tick(seconds(10));
    Tick(seconds(10));
    EXPECT_EQ(service.StatesRequests(), 3);
    Tick(seconds(10)); // 30 s after the third failure
    EXPECT_EQ(service.StatesRequests(), 4);
    // The fourth failure doubles the wait to 60 s.
    EXPECT_THAT(window.serviceStatus, HasSubstr("(in 1:00)"));

    service.SetDown(false);
    // Waiting the full 60 s lets the fifth request through, and its answer ends the back-off.
    Tick(seconds(60));
    EXPECT_EQ(service.StatesRequests(), 5);
    EXPECT_THAT(window.serviceStatus, StartsWith("OpenSky: 399 credits left"));
    EXPECT_THAT(window.tracks, ElementsAre(kSwissLine));
    // Back to a request on every tick.
    Tick();
    EXPECT_EQ(service.StatesRequests(), 6);
}

TEST_F(ServicePollTest, NoServerAtAllBacksOffToo)
{
    std::string gone;
    {
        // The fake is destroyed at the end of this block, so its address has no server behind it.
        FakeOpenSky elsewhere;
        gone = elsewhere.StatesBase();
    }
    station.state.QueryBase = gone;
    Tick();
    // The raw log holds the query address and then the connection error line, with no state
    // vectors.
    EXPECT_THAT(window.raw, ElementsAre(gone + kQuery, kConnectionError));
    EXPECT_THAT(window.serviceStatus, StartsWith("OpenSky: no answer: Failed to connect to 127.0.0.1 port"));
    Tick();
    Tick();
    EXPECT_THAT(window.serviceStatus, HasSubstr("; next try "));
    // After three failures in a row, the back-off holds the next query back at this same time.
    EXPECT_FALSE(station.service.MayQuery(now));
}

TEST_F(ServicePollTest, RedirectIsFollowedAndALoopIsNot)
{
    station.state.QueryBase = service.MovedBase();
    Tick();
    // The log shows the address as configured, not the one it was redirected to.
    EXPECT_THAT(window.raw, ElementsAre(service.MovedBase() + kQuery, RawLineOf(kSwiss), ""));
    EXPECT_THAT(window.tracks, ElementsAre(kSwissLine));
    EXPECT_THAT(window.serviceStatus, StartsWith("OpenSky: 399 credits left"));

    station.state.QueryBase = service.LoopBase();
    Tick();
    EXPECT_THAT(window.raw, ElementsAre(service.LoopBase() + kQuery, kConnectionError));
    EXPECT_THAT(window.tracks, IsEmpty());
    EXPECT_EQ(window.serviceStatus, "OpenSky: no answer: Maximum (3) redirects followed");
    // The first request and three redirects, then curl stops.
    EXPECT_EQ(service.Http().Targets().size(), 1u + 1u + 4u);
}

} // namespace
