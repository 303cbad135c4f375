// A receiver polled beside the service: both through real curl against
// loopback servers, fetched together, merged into one list, and followed by
// hamlib's dummy rotator.
#include <QDateTime>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "fake_opensky.h"
#include "fake_window.h"
#include "feed_answer_source.h"
#include "http_fixture.h"
#include "look_angles.h"
#include "poll.h"
#include "readsb_answers.h"
#include "real_rotctld.h"
#include "rotator_client.h"
#include "rotator_follower.h"
#include "rotator_options.h"
#include "service_text.h"
#include "service_settings.h"
#include "source_settings.h"
#include "state_vectors.h"
#include "test_station.h"
#include "track_follower.h"

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;
using ::testing::SizeIs;
using ::testing::StartsWith;
using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {

constexpr const char* kQuery = "lamin=46.0292&lomin=10.9250&lamax=47.4292&lomax=12.3250";
constexpr const char* kReceiverPath = "/tar1090/data/aircraft.json";

double Now()
{
    return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

std::string Seconds(double t) { return std::to_string(static_cast<long long>(t)); }

// The service: SWR123 with a position of 2023, DLH4AB with one newer than
// anything a receiver could hold.
StateVector ServiceSwiss()
{
    return {"4b1815", "SWR123  ", "Switzerland", "11.5", "46.5", "10000.0", "1700000000"};
}
StateVector ServiceGerman()
{
    return {"3c6444", "DLH4AB  ", "Germany", "12.0", "46.9", "11000.0", Seconds(Now() + 3600)};
}

// The receiver: both of them elsewhere, one under another call sign, and an
// aircraft the service lacks.
ReadsbAircraft ReceiverSwiss() { return Airliner("4b1815", "SWR123  ", "46.600000", "11.600000", "32808"); }
ReadsbAircraft ReceiverGerman() { return Airliner("3c6444", "DLH9XY  ", "46.912345", "12.012345", "36089"); }
ReadsbAircraft ReceiverOnly() { return Airliner("aaaaa1", "EZY1    ", "46.300000", "11.200000", "16404"); }

// An aircraft flying at 250 m/s, `seconds` into its flight, reported at
// `reportTime` (defined below, with the ServiceSeconds tests).
StateVector Flying(double seconds, double reportTime);

// Look angles from the test station.
TLookAngles SeenFromTheStation(const StateVector& v)
{
    return LookAngleValues(46.0, 11.0, 650, std::stod(v.latitude), std::stod(v.longitude), 10000);
}

class TwoSourcesPollTest : public ::testing::Test {
protected:
    TwoSourcesPollTest() : station(window)
    {
        station.source = &source;
        SetUpTestStation(station);
        StationState& st = station.state;
        st.QueryBase = service.StatesBase();
        st.PollSeconds = 10;
        StoreServiceSettings(station.settings, {service.TokenUrl()});
        StoreSourceSettings(station.settings, {ReceiverUrl()});
        station.clock = [this] { return now; };
        service.SetBody(AnswerJson({ServiceSwiss(), serviceGerman}));
        ServeReceiver({ReceiverSwiss(), ReceiverGerman(), ReceiverOnly()});
        st.TrackNr = 1;
        st.TrackCall = "SWR123";
    }

    std::string ReceiverUrl() const { return receiver.BaseUrl() + kReceiverPath; }
    void ServeReceiver(const std::vector<ReadsbAircraft>& aircraft, HttpFixture::Reply reply = {})
    {
        reply.body = ReadsbAnswer(Now(), aircraft);
        receiver.Serve(kReceiverPath, reply);
    }
    void Tick(seconds after = seconds(10))
    {
        now += after;
        OpenSkyTimerTimer(station);
    }
    std::size_t ReceiverRequests() const { return receiver.Targets().size(); }

    // Follows MOV1 with the service asked once per 30 s; gives when the
    // first poll comes.
    double FollowTheFlightAtServiceSecondsThirty()
    {
        StoreSourceSettings(station.settings, {ReceiverUrl(), "30"});
        station.state.TrackNr = 1;
        station.state.TrackCall = "MOV1";
        return std::chrono::duration<double>(now.wall.time_since_epoch()).count() + 10;
    }
    // Poll `tick` (from 1) of the flight: what the service would say if
    // asked, the position of now; asked on the first poll and every third.
    // Gives the time of the poll.
    double PollTheFlight(int tick, double start)
    {
        const double at = start + 10 * (tick - 1);
        service.SetBody(AnswerJson({Flying(at - start, at)}));
        ServeReceiver({ReceiverOnly()});
        Tick();
        EXPECT_EQ(service.StatesRequests(), 1 + (tick - 1) / 3);
        EXPECT_EQ(ReceiverRequests(), static_cast<std::size_t>(tick));
        return at;
    }

    const StateVector serviceGerman = ServiceGerman();
    FakeOpenSky service;
    HttpFixture receiver;
    FakeWindow window;
    FeedAnswerSource source;
    Station station;
    ServiceTime now{WallClock::from_time_t(1'800'000'000), SteadyTime{} + std::chrono::hours(1)};
};

TEST_F(TwoSourcesPollTest, BothAnswersListedUnderTheirAddressesOneLinePerAircraft)
{
    Tick();

    EXPECT_EQ(service.StatesRequests(), 1);
    EXPECT_EQ(ReceiverRequests(), 1u);
    EXPECT_THAT(window.raw, ElementsAre(service.StatesBase() + kQuery, RawLineOf(ServiceSwiss()),
                                        RawLineOf(serviceGerman), "", ReceiverUrl(), ReceiverSwiss().Json(),
                                        ReceiverGerman().Json(), ReceiverOnly().Json()));
    // SWR123 where the receiver saw it last, DLH4AB where the service did
    // (newer), under the service's call sign; the receiver's own after them.
    ASSERT_THAT(window.tracks, SizeIs(3));
    EXPECT_THAT(window.tracks[0], StartsWith("1: SWR123:   Az="));
    EXPECT_THAT(window.tracks[0], EndsWith("(46.600000\xB0 / 11.600000\xB0 / 10000m)"));
    EXPECT_THAT(window.tracks[1], StartsWith("2: DLH4AB:   Az="));
    EXPECT_THAT(window.tracks[1], EndsWith("(46.9\xB0 / 12.0\xB0 / 11000m)"));
    EXPECT_THAT(window.tracks[2], StartsWith("3: EZY1:   Az="));
    ASSERT_THAT(window.aircraft, SizeIs(3));
    EXPECT_EQ(window.aircraft[0].address, "4b1815");
    EXPECT_DOUBLE_EQ(window.aircraft[0].latitude, 46.6);
    EXPECT_EQ(window.aircraft[2].number, 3);

    // Followed and published from the merged list, each source in its panel.
    EXPECT_THAT(station.state.DdeValue.str(), StartsWith("SWR123/"));
    EXPECT_THAT(window.serviceStatus, StartsWith("OpenSky: 399 credits left"));
    EXPECT_THAT(window.receiverStatus, MatchesRegex("Receiver: 3 aircraft, 3 in the box, newest .* s old"));
}

TEST_F(TwoSourcesPollTest, FetchedTogetherThePollLastsAsLongAsTheSlowerOne)
{
    const milliseconds delay(1500);
    service.SetDelay(delay);
    HttpFixture::Reply slow;
    slow.behaviour = HttpFixture::Behaviour::Slowly;
    slow.pause = delay;
    slow.pieceSize = 1 << 20;
    ServeReceiver({ReceiverSwiss()}, slow);

    const auto started = std::chrono::steady_clock::now();
    Tick();
    const auto took = std::chrono::steady_clock::now() - started;

    ASSERT_THAT(window.tracks, SizeIs(2));
    EXPECT_GE(took, delay);
    // One after the other it would take both delays.
    EXPECT_LT(took, 2 * delay - milliseconds(200));
}

TEST_F(TwoSourcesPollTest, AReceiverThatStallsHoldsThePollNoLongerThanTheFetchBound)
{
    station.fetchTimeoutMs = 1500;
    HttpFixture::Reply never;
    never.behaviour = HttpFixture::Behaviour::Never;
    receiver.Serve(kReceiverPath, never);

    const auto started = std::chrono::steady_clock::now();
    Tick();
    const auto took = std::chrono::steady_clock::now() - started;

    EXPECT_LT(took, milliseconds(1500 + 1000));
    ASSERT_THAT(window.tracks, SizeIs(2));
    EXPECT_THAT(window.tracks[0], EndsWith("(46.5\xB0 / 11.5\xB0 / 10000m)"));
    EXPECT_THAT(window.raw, ElementsAre(service.StatesBase() + kQuery, RawLineOf(ServiceSwiss()),
                                        RawLineOf(serviceGerman), "", ReceiverUrl(), " -- Connection Error! --",
                                        " -- No answer within 1.5 s --"));
    EXPECT_EQ(window.receiverStatus, "Receiver: no answer within 1.5 s");
    EXPECT_THAT(window.serviceStatus, StartsWith("OpenSky: 399 credits left"));
}

TEST_F(TwoSourcesPollTest, ADayOf429TheReceiverGoesOnListingAndPublishing)
{
    service.SetCredits(0, 0);
    service.SetRetryAfter(86400);
    Tick();
    EXPECT_THAT(window.serviceStatus, StartsWith("OpenSky: rate limit reached, next try "));
    const std::string firstValue = station.state.DdeValue.str();
    EXPECT_THAT(firstValue, StartsWith("SWR123/"));

    for (int tick = 2; tick <= 4; ++tick) {
        const std::size_t publications = window.ddeItemTexts.size();
        Tick();
        EXPECT_EQ(service.StatesRequests(), 1) << "no query during the wait";
        EXPECT_EQ(ReceiverRequests(), static_cast<std::size_t>(tick));
        EXPECT_THAT(window.raw, ElementsAre(service.StatesBase() + kQuery,
                                            MatchesRegex(" -- OpenSky: rate limit reached, next try .* --"),
                                            ReceiverUrl(), ReceiverSwiss().Json(), ReceiverGerman().Json(),
                                            ReceiverOnly().Json()));
        ASSERT_THAT(window.tracks, SizeIs(3));
        // The receiver's own call sign now: the service has none to give.
        EXPECT_THAT(window.tracks[1], StartsWith("2: DLH9XY:   Az="));
        EXPECT_EQ(window.ddeItemTexts.size(), publications + 1);
        EXPECT_EQ(window.ddeItemTexts.back(), firstValue);
    }
    EXPECT_THAT(window.serviceStatus, MatchesRegex("OpenSky: rate limit reached, next try .*\\(in 23:59:30\\)"));
    EXPECT_THAT(window.receiverStatus, StartsWith("Receiver: 3 aircraft, 3 in the box"));
}

TEST_F(TwoSourcesPollTest, BothFailingEachSaysSoAndTheFollowedAircraftIsReset)
{
    service.SetDown(true);
    HttpFixture::Reply garbage;
    garbage.body = "<html>bad gateway</html>";
    receiver.Serve(kReceiverPath, garbage);

    Tick();

    EXPECT_THAT(window.tracks, IsEmpty());
    EXPECT_THAT(window.aircraft, IsEmpty());
    EXPECT_THAT(window.serviceStatus, StartsWith("OpenSky: HTTP 503"));
    EXPECT_EQ(window.receiverStatus, "Receiver: answer is not JSON");
    EXPECT_EQ(window.ddeItemTexts.back(), kResetValue);
}

TEST_F(TwoSourcesPollTest, ThePathsBoxGoesToTheServiceAloneAndSetsItsPrice)
{
    source.SetServiceBox([] { return BoxEdges{46.08, 49.93, 10.21, 16.79}; });
    service.SetCredits(400, 0);

    Tick();

    const std::vector<std::string> targets = service.Http().Targets();
    ASSERT_THAT(targets, SizeIs(1));
    EXPECT_EQ(targets[0], "/api/states/all?lamin=46.0800&lomin=10.2100&lamax=49.9300&lomax=16.7900");
    EXPECT_THAT(receiver.Targets(), ElementsAre(kReceiverPath));
    // 25.4 square degrees: 2 credits a query, so 398 left last 199 polls.
    EXPECT_THAT(window.serviceStatus, StartsWith("OpenSky: 398 credits left, lasts to "));
    EXPECT_EQ(window.serviceStatus, "OpenSky: 398 credits left, lasts to " + ClockText((now + seconds(1990)).wall));
    // ScP and Radius stay: the receiver's aircraft still have to be in them.
    EXPECT_EQ(station.state.ScatterRadius, 0.7);
    ASSERT_THAT(window.tracks, SizeIs(3));
}

// Where an aircraft flying the great circle at 250 m/s from 46.9 N 11.9 E on
// track 250 is `seconds` later, on a sphere of 6371 km: the truth the
// program's prediction is held to.
struct GroundPoint {
    double lat;
    double lon;
};

GroundPoint FlownTo(double seconds)
{
    const double lat = DegToRad(46.9);
    const double track = DegToRad(250);
    const double a = 250 * seconds / 6371000.0;
    const double toLat = std::asin(std::sin(lat) * std::cos(a) + std::cos(lat) * std::sin(a) * std::cos(track));
    const double toLon = std::atan2(std::sin(track) * std::sin(a) * std::cos(lat),
                                    std::cos(a) - std::sin(lat) * std::sin(toLat));
    return {RadToDeg(toLat), 11.9 + RadToDeg(toLon)};
}

StateVector Flying(double seconds, double reportTime)
{
    const GroundPoint here = FlownTo(seconds);
    // The track there: the bearing to where it is a second later.
    const GroundPoint next = FlownTo(seconds + 1);
    const double dLon = DegToRad(next.lon - here.lon);
    const double track = RadToDeg(std::atan2(
        std::sin(dLon) * std::cos(DegToRad(next.lat)),
        std::cos(DegToRad(here.lat)) * std::sin(DegToRad(next.lat)) -
            std::sin(DegToRad(here.lat)) * std::cos(DegToRad(next.lat)) * std::cos(dLon)));
    char latText[16];
    char lonText[16];
    char trackText[16];
    std::snprintf(latText, sizeof latText, "%.5f", here.lat);
    std::snprintf(lonText, sizeof lonText, "%.5f", here.lon);
    std::snprintf(trackText, sizeof trackText, "%.3f", track < 0 ? track + 360 : track);
    StateVector v{"4ca123", "MOV1    ", "Ireland", lonText, latText, "10000.0", Seconds(reportTime)};
    v.velocity = "250.0";
    v.track = trackText;
    return v;
}

TEST_F(TwoSourcesPollTest, ServiceSecondsThirtyAsksTheServiceEveryThirdPollAndMovesItsAircraftOn)
{
    const double start = FollowTheFlightAtServiceSecondsThirty();

    double worstHeld = 0;
    for (int tick = 1; tick <= 7; ++tick) {
        SCOPED_TRACE("poll " + std::to_string(tick));
        const double at = PollTheFlight(tick, start);
        ASSERT_THAT(window.aircraft, SizeIs(2));
        const AircraftRecord& followed = window.aircraft[0];
        ASSERT_EQ(followed.callSign, "MOV1");
        const TLookAngles seen = SeenFromTheStation(Flying(at - start, at));
        EXPECT_NEAR(followed.azimuth, seen.azimuth, 0.5);
        EXPECT_NEAR(followed.elevation, seen.elevation, 0.5);
        EXPECT_THAT(station.state.DdeValue.str(), StartsWith("MOV1/"));

        const int movedOn = 10 * ((tick - 1) % 3);
        if (movedOn == 0) {
            EXPECT_EQ(window.raw[1], RawLineOf(Flying(at - start, at)));
            continue;
        }
        // Between the service's queries: its last answer, marked, moved on.
        const double reportedAt = at - movedOn;
        EXPECT_EQ(window.raw[1], RawLineOf(Flying(reportedAt - start, reportedAt)) + "   (moved on " +
                                     std::to_string(movedOn) + " s)");
        EXPECT_THAT(window.tracks[0], StartsWith("1: MOV1:   Az="));
        // Held where it was reported, the aimed angles would be this far off.
        const TLookAngles held = SeenFromTheStation(Flying(reportedAt - start, reportedAt));
        worstHeld = std::max(worstHeld, std::abs(held.azimuth - seen.azimuth));
    }
    EXPECT_GT(worstHeld, 1.0) << "the flight must move the aim far enough to tell";
    // The panel counts the cadence: 399 queries left, one every 30 s.
    service.SetCredits(400, 0);
    Tick(seconds(30));
    EXPECT_EQ(window.serviceStatus, "OpenSky: 399 credits left, lasts to " + ClockText((now + seconds(399 * 30)).wall));
}

// Where hamlib's dummy rotator is pointed, as the daemon itself says, once it
// has reached `target` (it turns a few degrees a second).
std::optional<Aim> ReachedBy(const RealRotctld& rotctld, const Aim& target)
{
    std::optional<Aim> at;
    const bool reached = QTest::qWaitFor(
        [&] {
            at = rotctld.Position();
            return at && WrappedDifference(at->azimuth, target.azimuth) < 0.05 &&
                   std::abs(at->elevation - target.elevation) < 0.05;
        },
        20000);
    return reached ? at : std::nullopt;
}

// The same cadence with hamlib's dummy rotator steered by the published
// values alone (prediction off): the antenna keeps on the moving aircraft
// between the service's queries only if its last answer is moved on.
TEST_F(TwoSourcesPollTest, ServiceSecondsThirtyKeepsTheDummyRotatorOnAMovingAircraft)
{
    RealRotctld rotctld;
    ASSERT_TRUE(rotctld.Ready());
    RotatorClient client;
    client.Configure(ReadRotatorOptions(RotatorSettings{rotctld.Address(), "0", "0.1", {}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.state() == RotatorClient::State::Ready; }, 10000));
    RotatorFollower follower(client.session());
    station.publicationListener = &follower;
    const double start = FollowTheFlightAtServiceSecondsThirty();

    double worstHeld = 0;
    for (int tick = 1; tick <= 7; ++tick) {
        SCOPED_TRACE("poll " + std::to_string(tick));
        const double at = PollTheFlight(tick, start);
        const TLookAngles seen = SeenFromTheStation(Flying(at - start, at));
        // The target sent with "P", and where the dummy then stands.
        const std::optional<Aim> commanded = client.Commanded();
        ASSERT_TRUE(commanded);
        EXPECT_LT(WrappedDifference(commanded->azimuth, seen.azimuth), 0.5);
        EXPECT_NEAR(commanded->elevation, seen.elevation, 0.5);
        const std::optional<Aim> reached = ReachedBy(rotctld, *commanded);
        ASSERT_TRUE(reached) << "the dummy never got to " << commanded->azimuth << " / " << commanded->elevation;
        EXPECT_LT(WrappedDifference(reached->azimuth, seen.azimuth), 0.5);
        EXPECT_NEAR(reached->elevation, seen.elevation, 0.5);

        const double reportedAt = at - 10 * ((tick - 1) % 3);
        const TLookAngles held = SeenFromTheStation(Flying(reportedAt - start, reportedAt));
        worstHeld = std::max(worstHeld, WrappedDifference(held.azimuth, seen.azimuth));
    }
    EXPECT_GT(worstHeld, 1.0) << "the flight must move the aim far enough to tell";
    station.publicationListener = nullptr;
}

TEST_F(TwoSourcesPollTest, AReceiverInAddLeavesReceiverUnasked)
{
    HttpFixture other;
    other.Serve(kReceiverPath, {ReadsbAnswer(Now(), {ReceiverOnly()})});
    station.state.QueryBase = other.BaseUrl() + kReceiverPath;

    Tick();

    EXPECT_EQ(ReceiverRequests(), 0u);
    EXPECT_EQ(service.StatesRequests(), 0);
    EXPECT_THAT(window.raw, ElementsAre(station.state.QueryBase, ReceiverOnly().Json()));
    EXPECT_THAT(window.tracks, ElementsAre(StartsWith("1: EZY1:")));
    EXPECT_THAT(window.serviceStatus, StartsWith("Receiver: 1 aircraft"));
    EXPECT_EQ(source.ReceiverBeside(station), "");
}

} // namespace
