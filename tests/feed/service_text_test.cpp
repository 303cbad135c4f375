/*
 * Checks the panel, countdown, number and day-budget texts against exact strings. The fixture sets
 * the process time zone to UTC in SetUp and restores it in TearDown, so clock texts formed from
 * the fixed wall time k1400 read the same on every machine. The panel texts are gathered into a
 * table first and then compared in one loop, so each failure shows the text that differed.
 */
#include "service_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

using std::chrono::seconds;

// Clock times in these tests are read in UTC.
class ServiceTextTest : public ::testing::Test {
protected:
    // This has to run before any clock text is formed, and tzset makes the C library reread TZ
    // after setenv changes it.
    void SetUp() override
    {
        // The pointer from getenv may not stay valid once setenv runs, so its text is copied into
        // oldTz before TZ is overwritten.
        const char* tz = std::getenv("TZ");
        hadTz = tz != nullptr;
        if (hadTz)
            oldTz = tz;
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    // TZ goes back to how it was found: set again if it existed, removed if not. tzset then runs
    // so later tests in the process use the original zone.
    void TearDown() override
    {
        if (hadTz)
            ::setenv("TZ", oldTz.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    // hadTz tells an unset TZ apart from one set to an empty string, which oldTz alone cannot.
    bool hadTz = false;
    std::string oldTz;
};

// 2027-01-15 14:00:00 UTC.
const WallTime k1400 = WallClock::from_time_t(1'800'021'600);

// If the ASSERT on ClockText fails, the zone is not UTC, and every case that holds a time would
// fail for that reason alone.
TEST_F(ServiceTextTest, PanelTexts)
{
    ASSERT_EQ(ClockText(k1400), "14:00");
    // Worked times: 9 h 40 min after 14:00 ends at 23:40. 5 min 1 s after 14:00 is 14:05:01, shown
    // as "next try 14:05" with countdown 5:01. A full day shows 14:00 again, so only the countdown
    // "24:00:00" tells it apart.
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {CreditsText(2140, k1400 + std::chrono::minutes(9 * 60 + 40), k1400),
         "OpenSky: 2,140 credits left, lasts to 23:40"},
        {CreditsText(1, std::nullopt, k1400), "OpenSky: 1 credit left, too few for another query"},
        {CreditsText(8000, k1400 + std::chrono::hours(25), k1400), "OpenSky: 8,000 credits left, lasts more than a day"},
        {RateLimitText(k1400 + seconds(5 * 60 + 1), k1400), "OpenSky: rate limit reached, next try 14:05 (in 5:01)"},
        {RateLimitText(k1400 + seconds(24 * 3600), k1400), "OpenSky: rate limit reached, next try 14:00 (in 24:00:00)"},
        {HttpStatusText(503), "OpenSky: HTTP 503: service unavailable"},
        {HttpStatusText(599), "OpenSky: HTTP 599: server error"},
        {HttpStatusText(418), "OpenSky: HTTP 418: request refused"},
        {SignedInText("alice-api-client"), "OpenSky: signed in as alice-api-client"},
        {SignedInText("bad\x1b[31m"), "OpenSky: signed in as bad?[31m"},
        {AnonymousText(), "OpenSky: anonymous: 400 credits a day"},
        {BackOffText(HttpStatusText(502), k1400 + seconds(30), k1400),
         "OpenSky: HTTP 502: bad gateway; next try 14:00 (in 0:30)"},
        {NoAnswerText("curl: (7) Failed to connect to 127.0.0.1 port 1"),
         "OpenSky: no answer: Failed to connect to 127.0.0.1 port 1"},
        {NoAnswerText(""), "OpenSky: no answer: curl gave no answer"},
        {SignInRefusedText(), "OpenSky: sign-in refused: invalid client; polling anonymously"},
        {SignInFailedText("empty answer"), "OpenSky: sign-in failed: empty answer; polling anonymously"},
        // What a test in the account dialog says: the answer alone.
        {SignInRefusedAnswer(), "OpenSky: sign-in refused: invalid client"},
        {SignInFailedAnswer("empty answer"), "OpenSky: sign-in failed: empty answer"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, c.expected);
}

// Countdowns: a target already past gives 0:00, and 200 ms left rounds up to 0:01. 3725 s is 1 h 2
// min 5 s, so hours appear as 1:02:05.
TEST_F(ServiceTextTest, NumbersAndCountdowns)
{
    EXPECT_EQ(GroupedNumber(0), "0");
    EXPECT_EQ(GroupedNumber(999), "999");
    EXPECT_EQ(GroupedNumber(1000), "1,000");
    EXPECT_EQ(GroupedNumber(1234567), "1,234,567");
    EXPECT_EQ(GroupedNumber(-4000), "-4,000");
    EXPECT_EQ(CountdownText(k1400 - seconds(3), k1400), "0:00");
    EXPECT_EQ(CountdownText(k1400 + std::chrono::milliseconds(200), k1400), "0:01");
    EXPECT_EQ(CountdownText(k1400 + seconds(3725), k1400), "1:02:05");
}

// This is a plain TEST with no fixture, since these texts hold no clock time. Worked: 400 credits
// at 1 a query every 10 s make 400 queries, 4000 s, shown as "1 h 6 min". At 3 credits, 133
// queries of 10 s give 22 min. 400 × 36 s is exactly 4 h, so no minutes are shown. 4000 queries ×
// 30 s exceeds 86400 s, which gives "all day".
TEST(ServiceText, ADaysCreditsLastByPriceAndCadence)
{
    const struct {
        std::int64_t credits;
        int perQuery;
        int seconds;
        const char* text;
    } cases[] = {
        {400, 1, 10, "A day's 400 credits last 1 h 6 min: 1 credit a query every 10 s"},
        {400, 3, 10, "A day's 400 credits last 22 min: 3 credits a query every 10 s"},
        {4000, 2, 10, "A day's 4,000 credits last 5 h 33 min: 2 credits a query every 10 s"},
        {4000, 2, 30, "A day's 4,000 credits last 16 h 40 min: 2 credits a query every 30 s"},
        {4000, 4, 60, "A day's 4,000 credits last 16 h 40 min: 4 credits a query every 60 s"},
        {400, 1, 36, "A day's 400 credits last 4 h: 1 credit a query every 36 s"},
        {4000, 1, 30, "A day's 4,000 credits last all day: 1 credit a query every 30 s"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DayBudgetText(c.credits, c.perQuery, c.seconds), c.text);
}

} // namespace
