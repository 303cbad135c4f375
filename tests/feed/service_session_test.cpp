#include "service_session.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <utility>
#include <ostream>
#include <string>
#include <vector>

#include "fetch_options.h"
#include "service_text.h"
#include "sign_in_trial.h"

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;
using std::chrono::seconds;

namespace {

const ServiceTime kNow{WallClock::from_time_t(1'800'021'600), SteadyTime{} + std::chrono::hours(1)}; // 14:00 UTC

// curl as the session sees it: one scripted error stream per run.
struct ScriptedCurl {
    std::vector<std::vector<std::string>> errorStreams;
    std::vector<std::string> inputs{};
    std::size_t next = 0;

    ServiceFetch operator()(const std::vector<std::string>&, const std::string& input)
    {
        inputs.push_back(input);
        ServiceFetch fetch;
        fetch.report = ReadFetchReport(errorStreams.at(next++));
        return fetch;
    }
};

std::string Report(const std::string& fields)
{
    return std::string(kFetchReportMarker) + "\t" + fields;
}

struct SessionCase {
    const char* name;
    std::vector<std::string> errors;
    std::string panel;
    bool mayQueryAtOnce;
};

void PrintTo(const SessionCase& c, std::ostream* os) { *os << c.name; }

class ServiceSessionTable : public ::testing::TestWithParam<SessionCase> {
protected:
    void SetUp() override
    {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
};

TEST_P(ServiceSessionTable, OneAnswer)
{
    const SessionCase& c = GetParam();
    ServiceSession session;
    ScriptedCurl curl{{c.errors}};
    session.Query("http://h/?", "http://h/token", 1, 10, kNow, std::ref(curl));
    EXPECT_EQ(session.StatusText(kNow), c.panel);
    EXPECT_EQ(session.MayQuery(kNow), c.mayQueryAtOnce);
    EXPECT_EQ(curl.inputs, std::vector<std::string>{""}) << "anonymous: nothing on standard input";
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ServiceSessionTable,
    ::testing::Values(
        SessionCase{"Credits", {Report("0\t200\t0\t2140\t")}, "OpenSky: 2,140 credits left, lasts to 19:56", true},
        SessionCase{"NoHeaders", {Report("0\t200\t0\t\t")}, "OpenSky: anonymous: 400 credits a day", true},
        SessionCase{"GarbledCredits", {Report("0\t200\t0\tlots\t")},
                    "OpenSky: anonymous: 400 credits a day; credits left unreadable", true},
        SessionCase{"RateLimitWithoutHeader", {Report("0\t429\t0\t\t")},
                    "OpenSky: rate limit reached, next try 14:01 (in 1:00)", false},
        SessionCase{"RateLimitGarbledRetry", {Report("0\t429\t0\t\tsoon")},
                    "OpenSky: rate limit reached, next try 14:01 (in 1:00)", false},
        SessionCase{"NotSignedIn", {Report("0\t401\t0\t\t")}, "OpenSky: HTTP 401: not signed in", true},
        SessionCase{"ServerError", {Report("0\t500\t0\t\t")}, "OpenSky: HTTP 500: internal server error", true},
        SessionCase{"CurlNotStarted", {"curl could not be started"}, "OpenSky: no answer: curl could not be started",
                    true},
        SessionCase{"Timeout", {"curl: (28) Operation timed out after 30001 milliseconds", Report("28\t000\t0\t\t")},
                    "OpenSky: no answer: Operation timed out after 30001 milliseconds", true}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(ServiceSession, TokenGoesOnStandardInputAndIsRenewedAtItsTime)
{
    ServiceSession session;
    session.SetCredentials(Credentials{"alice", "pw"});
    // Token, query; token again, query.
    ScriptedCurl curl{{{Report("0\t200\t0\t\t")},
                       {Report("0\t200\t0\t3999\t")},
                       {Report("0\t200\t0\t\t")},
                       {Report("0\t200\t0\t3998\t")}}};
    // The token endpoint's answer comes on standard output.
    auto withToken = [&curl](const std::vector<std::string>& arguments, const std::string& input) {
        ServiceFetch fetch = curl(arguments, input);
        if (arguments.back() == "http://h/token")
            fetch.output = {"{\"access_token\":\"T0K3N\",\"expires_in\":0}"};
        return fetch;
    };
    session.Query("http://h/?", "http://h/token", 1, 10, kNow, withToken);
    ASSERT_EQ(curl.inputs.size(), 2u);
    EXPECT_THAT(curl.inputs[0], StartsWith("header = \"Content-Type: application/x-www-form-urlencoded\"\n"));
    EXPECT_EQ(curl.inputs[1], "header = \"Authorization: Bearer T0K3N\"\n");
    EXPECT_TRUE(session.HasToken());
    // expires_in 0: the token is renewed before the next query.
    session.Query("http://h/?", "http://h/token", 1, 10, kNow + seconds(10), withToken);
    ASSERT_EQ(curl.inputs.size(), 4u);
    EXPECT_THAT(curl.inputs[2], StartsWith("header = \"Content-Type"));
    EXPECT_EQ(session.StatusText(kNow + seconds(10)), "OpenSky: 3,998 credits left, lasts to " + ClockText((kNow + seconds(10 + 3998 * 10)).wall));
}

// A token address whose password's end would be a guess: curl is never run,
// neither for the poll's sign-in nor for the account dialog's trial, and the
// failure names the fix.
TEST(ServiceSession, RefusedTokenAddressRunsNoCurl)
{
    int runs = 0;
    const CurlRunner counting = [&runs](const std::vector<std::string>&, const std::string&) {
        ++runs;
        return ServiceFetch{};
    };
    const std::string tokenUrl = "http://op:pa/ss@h/token";
    const std::string fix = "write / ? # @ inside a user name or password as %2F %3F %23 %40";
    EXPECT_THAT(SignInTrial(Credentials{"alice", "pw"}, tokenUrl, counting),
                ::testing::AllOf(StartsWith("OpenSky: sign-in failed: "), HasSubstr(fix), Not(HasSubstr("pa/ss"))));
    ServiceSession session;
    session.SetCredentials(Credentials{"alice", "pw"});
    EXPECT_FALSE(session.SignIn(tokenUrl, kNow, counting));
    EXPECT_THAT(session.StatusText(kNow), ::testing::AllOf(HasSubstr("sign-in failed"), Not(HasSubstr("pa/ss"))));
    EXPECT_EQ(runs, 0);
}

TEST(ServiceSession, NewCredentialsEndARateLimitWait)
{
    ServiceSession session;
    ScriptedCurl curl{{{Report("0\t429\t0\t0\t3600")}}};
    session.Query("http://h/?", "http://h/token", 1, 10, kNow, std::ref(curl));
    ASSERT_FALSE(session.MayQuery(kNow + seconds(10)));
    session.SetCredentials(Credentials{"alice", "pw"});
    EXPECT_TRUE(session.MayQuery(kNow + seconds(10)));
    EXPECT_EQ(session.StatusText(kNow), "OpenSky: signing in as alice at the next query");
}

// A token endpoint and a states endpoint behind one fake curl. Each account
// gets a token of its own name; `during` runs inside the next matching run,
// while curl would still be working, as the account dialog can.
struct AccountCurl {
    std::string statesAnswer = Report("0\t200\t0\t3999\t");
    std::vector<std::string> inputs{};
    std::function<void()> duringToken{};
    std::function<void()> duringQuery{};

    ServiceFetch operator()(const std::vector<std::string>& arguments, const std::string& input)
    {
        inputs.push_back(input);
        ServiceFetch fetch;
        if (arguments.back() == "http://h/token") {
            if (auto hook = std::exchange(duringToken, nullptr))
                hook();
            for (const char* client : {"alice", "bob"}) {
                if (input.find(std::string("client_id=") + client + "&") != std::string::npos)
                    fetch.output = {std::string("{\"access_token\":\"TOKEN-") + client + "\",\"expires_in\":1800}"};
            }
            fetch.report = ReadFetchReport({Report("0\t200\t0\t\t")});
            return fetch;
        }
        if (auto hook = std::exchange(duringQuery, nullptr))
            hook();
        fetch.report = ReadFetchReport({statesAnswer});
        return fetch;
    }
};

constexpr const char* kBearerA = "header = \"Authorization: Bearer TOKEN-alice\"\n";
constexpr const char* kBearerB = "header = \"Authorization: Bearer TOKEN-bob\"\n";

TEST(ServiceSessionCredentialsChange, SignOutDuringTheSignInKeepsNoToken)
{
    ServiceSession session;
    session.SetCredentials(Credentials{"alice", "pw"});
    AccountCurl curl;
    curl.duringToken = [&session] { session.SetCredentials(std::nullopt); };
    session.Query("http://h/?", "http://h/token", 1, 10, kNow, std::ref(curl));
    EXPECT_FALSE(session.HasToken());
    // The query went out anonymously, and so does the next one.
    ASSERT_EQ(curl.inputs.size(), 2u);
    EXPECT_EQ(curl.inputs[1], "");
    session.Query("http://h/?", "http://h/token", 1, 10, kNow + seconds(10), std::ref(curl));
    ASSERT_EQ(curl.inputs.size(), 3u);
    EXPECT_EQ(curl.inputs[2], "");
    EXPECT_THAT(session.StatusText(kNow + seconds(10)), Not(HasSubstr("alice")));
}

TEST(ServiceSessionCredentialsChange, AnotherAccountDuringTheSignInGetsItsOwnToken)
{
    ServiceSession session;
    session.SetCredentials(Credentials{"alice", "pw"});
    AccountCurl curl;
    curl.duringToken = [&session] { session.SetCredentials(Credentials{"bob", "pw2"}); };
    session.Query("http://h/?", "http://h/token", 1, 10, kNow, std::ref(curl));
    // Alice's sign-in, then Bob's; the query carries Bob's token.
    ASSERT_EQ(curl.inputs.size(), 3u);
    EXPECT_THAT(curl.inputs[0], HasSubstr("client_id=alice&"));
    EXPECT_THAT(curl.inputs[1], HasSubstr("client_id=bob&"));
    EXPECT_EQ(curl.inputs[2], kBearerB);
    EXPECT_THAT(session.StatusText(kNow), StartsWith("OpenSky: 3,999 credits left"));
    // And the next query too, with no further sign-in.
    session.Query("http://h/?", "http://h/token", 1, 10, kNow + seconds(10), std::ref(curl));
    ASSERT_EQ(curl.inputs.size(), 4u);
    EXPECT_EQ(curl.inputs[3], kBearerB);
}

// A change while the query itself runs: its answer is shown, but a wait or
// a failure it brings (Alice's credits gone, the service down) is not laid
// on Bob.
TEST(ServiceSessionCredentialsChange, QueryOutcomeOfTheOlderAccountIsNotRecorded)
{
    const char* answers[] = {"0\t429\t0\t0\t3600", "0\t503\t0\t\t", "6\t000\t0\t\t", "0\t200\t0\t12\t"};
    for (const char* answer : answers) {
        SCOPED_TRACE(answer);
        ServiceSession session;
        session.SetCredentials(Credentials{"alice", "pw"});
        AccountCurl curl;
        curl.statesAnswer = Report(answer);
        curl.duringQuery = [&session] { session.SetCredentials(Credentials{"bob", "pw2"}); };
        session.Query("http://h/?", "http://h/token", 1, 10, kNow, std::ref(curl));
        ASSERT_EQ(curl.inputs.size(), 2u);
        EXPECT_EQ(curl.inputs[1], kBearerA);
        EXPECT_TRUE(session.MayQuery(kNow));
        EXPECT_EQ(session.Gate().FailuresInARow(), 0);
        EXPECT_EQ(session.StatusText(kNow), "OpenSky: signing in as bob at the next query");
    }
}

// A 401 to Alice's older token: the new sign-in is overtaken by a change to
// Bob; Alice's new token is not kept, nor the 401 recorded for Bob.
TEST(ServiceSessionCredentialsChange, ChangeDuringTheSignInAfterA401)
{
    ServiceSession session;
    session.SetCredentials(Credentials{"alice", "pw"});
    AccountCurl curl;
    session.Query("http://h/?", "http://h/token", 1, 10, kNow, std::ref(curl));
    ASSERT_TRUE(session.HasToken());
    curl.statesAnswer = Report("0\t401\t0\t\t");
    curl.duringToken = [&session] { session.SetCredentials(Credentials{"bob", "pw2"}); };
    session.Query("http://h/?", "http://h/token", 1, 10, kNow + seconds(10), std::ref(curl));
    EXPECT_FALSE(session.HasToken());
    EXPECT_EQ(session.StatusText(kNow + seconds(10)), "OpenSky: signing in as bob at the next query");
    const std::size_t runs = curl.inputs.size();
    curl.statesAnswer = Report("0\t200\t0\t3999\t");
    session.Query("http://h/?", "http://h/token", 1, 10, kNow + seconds(20), std::ref(curl));
    ASSERT_EQ(curl.inputs.size(), runs + 2);
    EXPECT_THAT(curl.inputs[runs], HasSubstr("client_id=bob&"));
    EXPECT_EQ(curl.inputs[runs + 1], kBearerB);
}

// The dialog's own sign-in, overtaken the same way.
TEST(ServiceSessionCredentialsChange, SignInOvertakenGivesNoToken)
{
    ServiceSession session;
    session.SetCredentials(Credentials{"alice", "pw"});
    AccountCurl curl;
    curl.duringToken = [&session] { session.SetCredentials(Credentials{"bob", "pw2"}); };
    EXPECT_FALSE(session.SignIn("http://h/token", kNow, std::ref(curl)));
    EXPECT_FALSE(session.HasToken());
}

// A token refused at once is no reason to sign in again at once: that gave
// two sign-ins and two queries on every poll, and never a back-off.
TEST(ServiceSession, RefusalOfAFreshTokenBacksOffLikeAFailure)
{
    ServiceSession session;
    session.SetCredentials(Credentials{"alice", "pw"});
    AccountCurl curl;
    curl.statesAnswer = Report("0\t401\t0\t\t");
    ServiceTime now = kNow;
    for (int poll = 1; poll <= 3; ++poll) {
        SCOPED_TRACE(poll);
        ASSERT_TRUE(session.MayQuery(now));
        const std::size_t before = curl.inputs.size();
        session.Query("http://h/?", "http://h/token", 1, 10, now, std::ref(curl));
        // One sign-in, one query.
        ASSERT_EQ(curl.inputs.size(), before + 2);
        EXPECT_THAT(curl.inputs[before], HasSubstr("client_id=alice&"));
        EXPECT_EQ(curl.inputs[before + 1], kBearerA);
        EXPECT_EQ(session.Gate().FailuresInARow(), poll);
        now += seconds(10);
    }
    EXPECT_FALSE(session.MayQuery(now));
    EXPECT_EQ(session.StatusText(now), "OpenSky: HTTP 401: not signed in; next try 14:00 (in 0:20)");
    EXPECT_TRUE(session.MayQuery(now + seconds(20)));
}

// An older token refused, and the new one too: the same back-off.
TEST(ServiceSession, RefusalOfTheRenewedTokenCountsAsAFailure)
{
    ServiceSession session;
    session.SetCredentials(Credentials{"alice", "pw"});
    AccountCurl curl;
    session.Query("http://h/?", "http://h/token", 1, 10, kNow, std::ref(curl));
    curl.statesAnswer = Report("0\t401\t0\t\t");
    session.Query("http://h/?", "http://h/token", 1, 10, kNow + seconds(10), std::ref(curl));
    // Query, sign-in, query again.
    EXPECT_EQ(curl.inputs.size(), 2u + 3u);
    EXPECT_EQ(session.Gate().FailuresInARow(), 1);
    EXPECT_FALSE(session.HasToken());
}

// The waits run on the steady clock: the wall clock set back or forward by
// an hour during a wait neither stretches nor ends it, and the time shown is
// the one on the wall clock of now.
struct ClockSetCase {
    const char* name;
    std::chrono::seconds wallStep;
    const char* shownAt30; // the panel 30 s into the 60 s wait
};

void PrintTo(const ClockSetCase& c, std::ostream* os) { *os << c.name; }

class ServiceSessionClockSet : public ::testing::TestWithParam<ClockSetCase> {
protected:
    void SetUp() override
    {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
};

TEST_P(ServiceSessionClockSet, RateLimitWaitLastsItsLength)
{
    ServiceSession session;
    ScriptedCurl curl{{{Report("0\t429\t0\t0\t60")}}};
    session.Query("http://h/?", "http://h/token", 1, 10, kNow, std::ref(curl));
    auto at = [&](int seconds) {
        ServiceTime t = kNow + std::chrono::seconds(seconds);
        t.wall += GetParam().wallStep;
        return t;
    };
    EXPECT_FALSE(session.MayQuery(at(30)));
    EXPECT_EQ(session.StatusText(at(30)), GetParam().shownAt30);
    EXPECT_FALSE(session.MayQuery(at(59)));
    EXPECT_TRUE(session.MayQuery(at(60)));
}

TEST_P(ServiceSessionClockSet, BackOffLastsItsLength)
{
    ServiceSession session;
    ScriptedCurl curl{{{Report("0\t503\t0\t\t")}, {Report("0\t503\t0\t\t")}, {Report("0\t503\t0\t\t")}}};
    for (int i = 0; i < 3; ++i)
        session.Query("http://h/?", "http://h/token", 1, 10, kNow, std::ref(curl));
    ServiceTime later = kNow + seconds(29);
    later.wall += GetParam().wallStep;
    EXPECT_FALSE(session.MayQuery(later));
    later += seconds(1);
    EXPECT_TRUE(session.MayQuery(later));
}

TEST_P(ServiceSessionClockSet, TokenIsRenewedAfterItsLifetime)
{
    ServiceSession session;
    session.SetCredentials(Credentials{"alice", "pw"});
    AccountCurl curl;
    session.Query("http://h/?", "http://h/token", 1, 10, kNow, std::ref(curl));
    ServiceTime later = kNow + seconds(1800 - 60);
    later.wall += GetParam().wallStep;
    session.Query("http://h/?", "http://h/token", 1, 10, later, std::ref(curl));
    // Sign-in, query; renewed a minute before the 1800 s run out; query.
    ASSERT_EQ(curl.inputs.size(), 4u);
    EXPECT_THAT(curl.inputs[2], HasSubstr("client_id=alice&"));
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ServiceSessionClockSet,
    ::testing::Values(
        ClockSetCase{"Unchanged", seconds(0), "OpenSky: rate limit reached, next try 14:01 (in 0:30)"},
        ClockSetCase{"SetBackAnHour", seconds(-3600), "OpenSky: rate limit reached, next try 13:01 (in 0:30)"},
        ClockSetCase{"SetForwardAnHour", seconds(3600), "OpenSky: rate limit reached, next try 15:01 (in 0:30)"}),
    [](const auto& param) { return std::string(param.param.name); });

} // namespace
