#include "feed_answer_source.h"
#include "poll.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTimer>

#include <unistd.h>

#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "fake_opensky.h"
#include "fake_window.h"
#include "curl_fetch.h"
#include "fetch_options.h"
#include "poll_answer.h"
#include "recording_curl.h"
#include "service_text.h"
#include "state_vectors.h"
#include "test_station.h"
#include "track_follower.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;
using std::chrono::seconds;

namespace {

constexpr const char* kQuery = "lamin=46.0292&lomin=10.9250&lamax=47.4292&lomax=12.3250";
const StateVector kSwiss{"4b1815", "SWR123  ", "Switzerland", "11.5", "46.5", "10000.0"};
const std::string kSwissLine =
    "1: SWR123:   Az=34.6\xB0   El= 7.6\xB0   Dis= 68.3km     (46.5\xB0 / 11.5\xB0 / 10000m)";

// The poll against the fake service through real curl, on a clock the test
// moves.
class ServicePollTest : public ::testing::Test {
protected:
    ServicePollTest() : station(window)
    {
        station.source = &source;
        SetUpTestStation(station);
        StationState& st = station.state;
        st.QueryBase = service.StatesBase();
        StoreServiceSettings(station.settings, {service.TokenUrl()});
        st.PollSeconds = 10;
        station.clock = [this] { return now; };
        service.SetBody(AnswerJson({kSwiss}));
        // Follow SWR123, so that every publication shows.
        st.TrackNr = 1;
        st.TrackCall = "SWR123";
    }

    // One timer tick, `after` the one before.
    void Tick(seconds after = seconds(10))
    {
        now += after;
        OpenSkyTimerTimer(station);
    }

    FakeOpenSky service;
    FakeWindow window;
    FeedAnswerSource source;
    Station station;
    ServiceTime now{WallClock::from_time_t(1'800'000'000), SteadyTime{} + std::chrono::hours(1)};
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
    EXPECT_THAT(window.serviceStatus, HasSubstr("(in 9:10)"));
    EXPECT_EQ(window.ddeItemTexts.size(), publications);
    EXPECT_EQ(window.raw, raw);

    // The retry time has come: the next tick asks again.
    service.SetCredits(400, 0);
    Tick(seconds(550));
    EXPECT_EQ(service.StatesRequests(), 4);
    EXPECT_EQ(window.serviceStatus, "OpenSky: 399 credits left, lasts to " + ClockText((now + seconds(3990)).wall));
    EXPECT_THAT(window.tracks, ElementsAre(kSwissLine));
}

TEST_F(ServicePollTest, RateLimitWithAHugeRetryTimeWaitsADay)
{
    service.SetCredits(0, 0);
    service.SetRetryAfter(1'000'000'000);
    Tick();
    EXPECT_THAT(window.serviceStatus, HasSubstr("(in 24:00:00)"));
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
    EXPECT_THAT(window.serviceStatus, HasSubstr("(in 0:30)"));
    EXPECT_EQ(window.ddeItemTexts.back(), kResetValue);
    Tick(seconds(10));
    Tick(seconds(10));
    EXPECT_EQ(service.StatesRequests(), 3);
    Tick(seconds(10)); // 30 s after the third failure
    EXPECT_EQ(service.StatesRequests(), 4);
    EXPECT_THAT(window.serviceStatus, HasSubstr("(in 1:00)"));

    service.SetDown(false);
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
        FakeOpenSky elsewhere;
        gone = elsewhere.StatesBase();
    }
    station.state.QueryBase = gone;
    Tick();
    EXPECT_THAT(window.raw, ElementsAre(gone + kQuery, kConnectionError));
    EXPECT_THAT(window.serviceStatus, StartsWith("OpenSky: no answer: Failed to connect to 127.0.0.1 port"));
    Tick();
    Tick();
    EXPECT_THAT(window.serviceStatus, HasSubstr("; next try "));
    EXPECT_FALSE(source.Session().MayQuery(now));
}

TEST_F(ServicePollTest, RedirectIsFollowedAndALoopIsNot)
{
    station.state.QueryBase = service.MovedBase();
    Tick();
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

constexpr const char* kClientId = "alice-api-client";
// Everything curl's config syntax and the form encoding must carry through.
constexpr const char* kSecret = "s3cr\"t&x=y +%\\q";

TEST_F(ServicePollTest, SignedInPollingRenewsTheTokenBeforeItRunsOut)
{
    service.AddClient(kClientId, kSecret);
    service.SetTokenLifetime(30);
    source.Session().SetCredentials(Credentials{kClientId, kSecret});
    EXPECT_EQ(source.Session().StatusText(now),
              "OpenSky: signing in as alice-api-client at the next query");

    Tick();
    EXPECT_EQ(service.TokenRequests(), 1);
    EXPECT_EQ(service.StatesRequests(), 1);
    EXPECT_EQ(service.RefusedTokens(), 0);
    EXPECT_THAT(window.serviceStatus, StartsWith("OpenSky: 3,999 credits left, lasts to "));
    EXPECT_THAT(window.tracks, ElementsAre(kSwissLine));
    // The account's credits were charged, not the anonymous ones.
    const auto requests = service.Http().Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[1].Header("Authorization"), "Bearer " + *service.TokensGiven().begin());

    Tick(seconds(20)); // 20 s of 30: the token still serves
    EXPECT_EQ(service.TokenRequests(), 1);
    Tick(seconds(10)); // due: renewed before the query
    EXPECT_EQ(service.TokenRequests(), 2);
    EXPECT_EQ(service.StatesRequests(), 3);
    EXPECT_EQ(service.RefusedTokens(), 0);
    EXPECT_THAT(window.serviceStatus, StartsWith("OpenSky: 3,997 credits left"));
}

TEST_F(ServicePollTest, RefusedTokenGetsOneNewTokenAndOneMoreTry)
{
    service.AddClient(kClientId, kSecret);
    source.Session().SetCredentials(Credentials{kClientId, kSecret});
    Tick();
    ASSERT_EQ(service.TokenRequests(), 1);

    // Withdrawn early, while the program still counts it valid.
    service.ExpireTokens();
    Tick();
    EXPECT_EQ(service.RefusedTokens(), 1);
    EXPECT_EQ(service.TokenRequests(), 2);
    EXPECT_EQ(service.StatesRequests(), 3);
    EXPECT_THAT(window.tracks, ElementsAre(kSwissLine));
    EXPECT_THAT(window.serviceStatus, StartsWith("OpenSky: 3,998 credits left"));
}

// A service that refuses even the token it has just given: one sign-in and
// one query a tick, then the back-off as for any failure.
TEST_F(ServicePollTest, TokenRefusedAtOnceBacksOff)
{
    service.AddClient(kClientId, kSecret);
    service.RefuseEveryToken(true);
    source.Session().SetCredentials(Credentials{kClientId, kSecret});
    for (int tick = 1; tick <= 3; ++tick) {
        SCOPED_TRACE(tick);
        Tick();
        EXPECT_EQ(service.TokenRequests(), tick);
        EXPECT_EQ(service.StatesRequests(), tick);
    }
    EXPECT_THAT(window.serviceStatus, StartsWith("OpenSky: HTTP 401: not signed in; next try "));
    EXPECT_THAT(window.serviceStatus, HasSubstr("(in 0:30)"));
    Tick();
    Tick();
    EXPECT_EQ(service.StatesRequests(), 3);
    EXPECT_EQ(service.TokenRequests(), 3);

    // Accepted again: the next try after the wait signs in and answers.
    service.RefuseEveryToken(false);
    Tick();
    EXPECT_EQ(service.TokenRequests(), 4);
    EXPECT_EQ(service.StatesRequests(), 4);
    EXPECT_THAT(window.serviceStatus, StartsWith("OpenSky: 3,999 credits left"));
}

// The wall clock set back an hour during a rate-limit wait (NTP stepping
// it): the wait still ends after its 600 s.
TEST_F(ServicePollTest, ClockSetBackDuringTheWaitDoesNotStretchIt)
{
    service.SetCredits(0, 0);
    service.SetRetryAfter(600);
    Tick();
    ASSERT_EQ(service.StatesRequests(), 1);
    now.wall -= std::chrono::hours(1);
    Tick(seconds(590));
    EXPECT_EQ(service.StatesRequests(), 1);
    EXPECT_THAT(window.serviceStatus, HasSubstr("(in 0:10)"));
    service.SetCredits(400, 0);
    Tick(seconds(10));
    EXPECT_EQ(service.StatesRequests(), 2);
    EXPECT_THAT(window.serviceStatus, StartsWith("OpenSky: 399 credits left"));
}

TEST_F(ServicePollTest, WrongSecretIsShownAndPollingGoesOnAnonymously)
{
    service.AddClient(kClientId, kSecret);
    source.Session().SetCredentials(Credentials{kClientId, "not the secret"});
    Tick();
    EXPECT_EQ(service.TokenRequests(), 1);
    EXPECT_EQ(window.serviceStatus,
              "OpenSky: sign-in refused: invalid client; polling anonymously; 399 credits left, lasts to " +
                  ClockText((now + seconds(3990)).wall));
    EXPECT_THAT(window.tracks, ElementsAre(kSwissLine));
    EXPECT_FALSE(service.Http().Requests().back().Header("Authorization"));
    // Asking again would not help: no more token requests.
    Tick();
    Tick();
    EXPECT_EQ(service.TokenRequests(), 1);
    EXPECT_EQ(service.StatesRequests(), 3);
}

// Token endpoints that give no usable token: the panel says why, polling goes
// on anonymously, and the sign-in is tried again a minute later.
TEST_F(ServicePollTest, UnusableTokenAnswers)
{
    const struct {
        int status;
        std::string body;
        std::string reason;
    } cases[] = {
        {200, "<html><body>Sign in</body></html>", "answer is not JSON"},
        {500, "{\"error\":\"Something went wrong. Please try again later.\"}", "HTTP 500: internal server error"},
        {200, "", "empty answer"},
        {200, "{\"token_type\":\"Bearer\",\"expires_in\":1800}", "answer without access_token"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        HttpFixture auth;
        HttpFixture::Reply reply;
        reply.status = c.status;
        reply.body = c.body;
        auth.Serve("/token", reply);
        StoreServiceSettings(station.settings, {auth.BaseUrl() + "/token"});
        source.Session().SetCredentials(Credentials{kClientId, kSecret});
        const int before = service.StatesRequests();

        Tick();
        EXPECT_EQ(window.serviceStatus.substr(0, window.serviceStatus.find("; 3")),
                  "OpenSky: sign-in failed: " + c.reason + "; polling anonymously");
        EXPECT_EQ(service.StatesRequests(), before + 1);
        EXPECT_FALSE(service.Http().Requests().back().Header("Authorization"));
        EXPECT_THAT(window.tracks, ElementsAre(kSwissLine));
        Tick(seconds(10));
        EXPECT_EQ(auth.Targets().size(), 1u);
        Tick(seconds(50));
        EXPECT_EQ(auth.Targets().size(), 2u);
    }
}

// The command lines of this process's children, as anyone on the machine
// can read them in /proc.
std::vector<std::string> ChildCommandLines()
{
    std::vector<std::string> lines;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        entry.toInt(&isPid);
        if (!isPid)
            continue;
        QFile stat(proc.filePath(entry + "/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks, so count
        // from its closing parenthesis.
        const QByteArray fields = stat.readAll();
        const QList<QByteArray> after = fields.mid(fields.lastIndexOf(')') + 2).split(' ');
        if (after.size() < 2 || after[1].toLongLong() != ::getpid())
            continue;
        // Empty for a child that has ended and is not yet reaped.
        QFile cmdline(proc.filePath(entry + "/cmdline"));
        if (cmdline.open(QIODevice::ReadOnly)) {
            const QByteArray line = cmdline.readAll().replace('\0', ' ');
            if (!line.isEmpty())
                lines.push_back(line.toStdString());
        }
    }
    return lines;
}

TEST_F(ServicePollTest, NeitherSecretNorTokenOnCurlsCommandLine)
{
    service.AddClient(kClientId, kSecret);
    service.SetDelay(std::chrono::milliseconds(300));
    source.Session().SetCredentials(Credentials{kClientId, kSecret});
    std::vector<std::string> seen;
    QTimer look;
    look.setInterval(5);
    QObject::connect(&look, &QTimer::timeout, [&seen] {
        for (std::string& line : ChildCommandLines())
            seen.push_back(std::move(line));
    });
    look.start();
    Tick();
    service.ExpireTokens(); // a 401, a new token and a retry: four curl runs
    Tick();
    look.stop();

    ASSERT_EQ(service.TokenRequests(), 2);
    ASSERT_EQ(service.StatesRequests(), 3);
    ASSERT_EQ(service.TokensGiven().size(), 2u);
    // The children were caught while they ran, both kinds of them.
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(),
                            [&](const std::string& l) { return l.find(service.TokenUrl()) != std::string::npos; }));
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [&](const std::string& l) {
        return l.find(service.StatesBase()) != std::string::npos;
    }));
    for (const std::string& line : seen) {
        EXPECT_THAT(line, Not(HasSubstr("s3cr"))) << line;
        EXPECT_THAT(line, Not(HasSubstr("Bearer"))) << line;
        for (const std::string& token : service.TokensGiven())
            EXPECT_THAT(line, Not(HasSubstr(token))) << line;
    }
}

// A user name and password in the service's address: on curl's standard
// input beside the bearer header, on its command line never, masked in the
// raw list. The password holds a "/", written %2F.
struct ServiceUserCase {
    const char* name;
    bool signedIn;
};

void PrintTo(const ServiceUserCase& c, std::ostream* os) { *os << c.name; }

class ServiceAddressWithPassword : public ServicePollTest,
                                   public ::testing::WithParamInterface<ServiceUserCase> {};

std::vector<std::string> gLogged;

void KeepMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    gLogged.push_back(message.toStdString());
}

TEST_P(ServiceAddressWithPassword, GoesOnStandardInputAndIsShownMasked)
{
    const RecordingCurl curl;
    ASSERT_TRUE(curl.Valid());
    const std::string host = service.Http().BaseUrl().substr(7); // 127.0.0.1:PORT
    station.state.QueryBase = "http://op:pa%2Fss@" + host + "/api/states/all?";
    if (GetParam().signedIn) {
        service.AddClient(kClientId, kSecret);
        source.Session().SetCredentials(Credentials{kClientId, kSecret});
    }
    gLogged.clear();
    QLoggingCategory::setFilterRules(QStringLiteral("avistrel.feed=true"));
    const QtMessageHandler previous = qInstallMessageHandler(KeepMessage);
    Tick();
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());

    const std::string address = "http://" + host + "/api/states/all?" + kQuery;
    const std::vector<RecordingCurl::Run> runs = curl.Runs();
    ASSERT_EQ(runs.size(), GetParam().signedIn ? 2u : 1u);
    const RecordingCurl::Run& query = runs.back();
    EXPECT_EQ(query.arguments, FetchArguments(address));
    std::string input = "user = \"op:pa/ss\"\n";
    if (GetParam().signedIn) {
        ASSERT_EQ(service.TokensGiven().size(), 1u);
        input += BearerConfig(*service.TokensGiven().begin());
    }
    EXPECT_EQ(query.input, input);
    for (const RecordingCurl::Run& run : runs) {
        for (const std::string& argument : run.arguments) {
            EXPECT_THAT(argument, Not(HasSubstr("pa/ss"))) << argument;
            EXPECT_THAT(argument, Not(HasSubstr("op:"))) << argument;
        }
    }
    // Anonymous, the service gets them as basic authentication; signed in,
    // the bearer header stands in their place.
    const auto requests = service.Http().Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().target, std::string("/api/states/all?") + kQuery);
    EXPECT_EQ(requests.back().Header("Authorization"),
              GetParam().signedIn ? "Bearer " + *service.TokensGiven().begin()
                                  : "Basic " + QByteArray("op:pa/ss").toBase64().toStdString());
    ASSERT_FALSE(window.raw.empty());
    EXPECT_EQ(window.raw[0], "http://***@" + host + "/api/states/all?" + kQuery);
    // The log names the address masked, the password never.
    EXPECT_THAT(gLogged, ::testing::Contains(HasSubstr("http://***@" + host + "/api/states/all?")));
    for (const std::string& message : gLogged)
        EXPECT_THAT(message, Not(HasSubstr("pa/ss"))) << message;
}

INSTANTIATE_TEST_SUITE_P(Callers, ServiceAddressWithPassword,
                         ::testing::Values(ServiceUserCase{"Anonymous", false}, ServiceUserCase{"SignedIn", true}),
                         [](const auto& row) { return std::string(row.param.name); });

// Passwords in the address by RFC 3986's one rule, through the whole poll:
// an "@" after the host's end is refused with the fix named and nothing
// fetched; otherwise the password goes on curl's standard input. Its text
// reaches neither curl's command line, the raw list, the log nor the panel.
TEST_F(ServicePollTest, PasswordsInTheAddressFollowOneRule)
{
    const RecordingCurl curl;
    ASSERT_TRUE(curl.Valid());
    const std::string host = service.Http().BaseUrl().substr(7); // 127.0.0.1:PORT
    const std::string fix = "write / ? # @ inside a user name or password as %2F %3F %23 %40";
    const struct {
        std::string address;
        std::vector<std::string> secrets; // texts of the password
        std::string input;                // on curl's standard input; none when refused
        std::string shown;                // the raw list's first line
    } rows[] = {
        {"http://op:2024/x@" + host + "/data/aircraft.json", {"2024/x"}, "",
         "http://***@" + host + "/data/aircraft.json"},
        {"http://op:a@b/c@" + host + "/data", {"op:a", "a@b/c"}, "",
         "http://***@" + host + "/data" + kQuery}, // the service's: the box appended
        {"http://op:1234#5@" + host + "/x", {"1234#5"}, "", "http://***@" + host + "/x" + kQuery},
        {"http://op:pa/ss@" + host + "/data/aircraft.json", {"pa/ss"}, "",
         "http://***@" + host + "/data/aircraft.json"},
        {"http://op:pa?ss@" + host + "/data/aircraft.json", {"pa?ss"}, "",
         "http://***@" + host + "/data/aircraft.json"},
        {"op:secret@" + host + "/data/aircraft.json", {"secret"}, "user = \"op:secret\"\n",
         "***@" + host + "/data/aircraft.json"},
        {"http://op:se%2Fcr%23et@" + host + "/data/aircraft.json", {"se%2Fcr", "se/cr"}, "user = \"op:se/cr#et\"\n",
         "http://***@" + host + "/data/aircraft.json"},
        {"http://" + host + "/data/aircraft.json?mail=a@b", {}, "",
         "http://" + host + "/data/aircraft.json?mail=a@b"},
    };
    gLogged.clear();
    QLoggingCategory::setFilterRules(QStringLiteral("avistrel.feed=true"));
    const QtMessageHandler previous = qInstallMessageHandler(KeepMessage);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.address);
        const std::size_t runsBefore = curl.Runs().size();
        station.state.QueryBase = row.address;
        Tick();
        const std::vector<RecordingCurl::Run> runs = curl.Runs();
        const bool refused = row.shown.find("***") != std::string::npos && row.input.empty();
        ASSERT_FALSE(window.raw.empty());
        EXPECT_EQ(window.raw[0], row.shown);
        if (refused) {
            EXPECT_EQ(runs.size(), runsBefore) << "nothing is fetched";
            ASSERT_EQ(window.raw.size(), 2u);
            EXPECT_THAT(window.raw[1], HasSubstr(fix));
            EXPECT_EQ(window.serviceStatus, "Address refused");
        } else {
            ASSERT_EQ(runs.size(), runsBefore + 1);
            EXPECT_EQ(runs.back().input, row.input);
        }
        for (const std::string& secret : row.secrets) {
            for (std::size_t i = runsBefore; i < runs.size(); ++i)
                for (const std::string& argument : runs[i].arguments)
                    EXPECT_THAT(argument, Not(HasSubstr(secret))) << argument;
            for (const std::string& line : window.raw)
                EXPECT_THAT(line, Not(HasSubstr(secret))) << line;
            EXPECT_THAT(window.serviceStatus, Not(HasSubstr(secret)));
        }
    }
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    for (const std::string& message : gLogged)
        for (const auto& row : rows)
            for (const std::string& secret : row.secrets)
                EXPECT_THAT(message, Not(HasSubstr(secret))) << message;
}

// A token endpoint that redirects elsewhere: the client secret is posted
// once, to the address written, and the redirect is a failed sign-in.
class TokenRedirect : public ServicePollTest, public ::testing::WithParamInterface<int> {};

TEST_P(TokenRedirect, IsNotFollowed)
{
    HttpFixture auth;
    HttpFixture elsewhere;
    HttpFixture::Reply moved;
    moved.status = GetParam();
    moved.body = "{}";
    moved.headers = {"Location: " + elsewhere.BaseUrl() + "/token"};
    auth.Serve("/token", moved);
    HttpFixture::Reply token;
    token.body = "{\"access_token\":\"stolen.token\",\"expires_in\":1800}";
    elsewhere.Serve("/token", token);
    StoreServiceSettings(station.settings, {auth.BaseUrl() + "/token"});
    source.Session().SetCredentials(Credentials{kClientId, kSecret});
    Tick();

    ASSERT_EQ(auth.Requests().size(), 1u);
    EXPECT_EQ(auth.Requests()[0].method, "POST");
    EXPECT_THAT(elsewhere.Requests(), IsEmpty());
    EXPECT_FALSE(source.Session().HasToken());
    EXPECT_THAT(window.serviceStatus,
                StartsWith("OpenSky: sign-in failed: the token address redirects (HTTP " +
                           std::to_string(GetParam()) + "); sign-in follows no redirect; polling anonymously"));
    // The query went out all the same, anonymously.
    ASSERT_EQ(service.StatesRequests(), 1);
    EXPECT_FALSE(service.Http().Requests().back().Header("Authorization"));
    EXPECT_THAT(window.tracks, ElementsAre(kSwissLine));
}

INSTANTIATE_TEST_SUITE_P(Statuses, TokenRedirect, ::testing::Values(301, 302, 303, 307, 308));

// At start the program asks the curl on PATH for its version; an older one
// than the report line needs is named before the panel's text.
TEST_F(ServicePollTest, OldCurlIsNamedInThePanel)
{
    {
        const RecordingCurl old("curl 7.74.0 (x86_64-pc-linux-gnu) libcurl/7.74.0 OpenSSL/1.1.1n\n"
                                "Release-Date: 2020-12-09\nProtocols: dict file ftp http https");
        ASSERT_TRUE(old.Valid());
        const std::string problem = CurlVersionProblem();
        EXPECT_EQ(problem, "OpenSky: curl 7.74.0 is too old, 7.84 or later is needed: credits left and "
                           "rate-limit waits go unread");
        source.Session().SetCurlProblem(problem);
    }
    EXPECT_EQ(source.Session().StatusText(now), "OpenSky: curl 7.74.0 is too old, 7.84 or later is needed: credits "
                                               "left and rate-limit waits go unread; anonymous: 400 credits a day");
    // The curl this machine has is recent enough.
    EXPECT_EQ(CurlVersionProblem(), "");
}

} // namespace
