#include "service_session.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "fetch_options.h"
#include "service_text.h"

using ::testing::StartsWith;
using std::chrono::seconds;

namespace {

const WallTime kNow = WallClock::from_time_t(1'800'021'600); // 14:00 UTC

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
    EXPECT_EQ(session.StatusText(kNow + seconds(10)), "OpenSky: 3,998 credits left, lasts to " + ClockText(kNow + seconds(10 + 3998 * 10)));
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

} // namespace
