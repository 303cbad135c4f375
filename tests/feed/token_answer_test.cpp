/*
 * Checks ReadTokenAnswer, which turns a fetch report and the token endpoint's body into a
 * TokenAnswer of kind Token, InvalidClient or Failed. It also checks RenewalTime, which picks when
 * to fetch the next token. Http makes a report of a transfer that completed with a given HTTP
 * status. NoConnection makes one where curl exited with code 7 and left a message. The table test
 * checks token and lifetime only for Token, an empty token for every other kind, and the reason
 * only for Failed.
 */
#include "token_answer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using Kind = TokenAnswer::Kind;
using std::chrono::seconds;

// With reported true and exitCode 0, the transfer counts as completed, so only the status and the
// body decide the answer.
FetchReport Http(int code)
{
    FetchReport report;
    report.reported = true;
    report.exitCode = 0;
    report.httpCode = code;
    return report;
}

// lifetime and reason are compared only for the kind that uses them; other rows leave 0 and an
// empty string.
struct TokenCase {
    const char* name;
    FetchReport report;
    std::string body;
    Kind kind;
    long long lifetime; // Token only
    std::string reason; // Failed only
};

void PrintTo(const TokenCase& c, std::ostream* os) { *os << c.name; }

class TokenAnswerTable : public ::testing::TestWithParam<TokenCase> {};

TEST_P(TokenAnswerTable, ReadsTheAnswer)
{
    const TokenCase& c = GetParam();
    const TokenAnswer answer = ReadTokenAnswer(c.report, c.body);
    EXPECT_EQ(answer.kind, c.kind);
    if (c.kind == Kind::Token) {
        // Every Token row carries this same token text, so it is fixed here rather than held in
        // the row.
        EXPECT_EQ(answer.token, "eyJ.abc-123");
        EXPECT_EQ(answer.lifetime.count(), c.lifetime);
    } else {
        EXPECT_TRUE(answer.token.empty());
    }
    if (c.kind == Kind::Failed) {
        EXPECT_EQ(answer.reason, c.reason);
    }
}

// expiresIn is pasted in as raw JSON, so a row can supply a number, a quoted string, an exponent
// form or a huge value.
std::string TokenJson(const std::string& expiresIn)
{
    return "{\"access_token\":\"eyJ.abc-123\",\"expires_in\":" + expiresIn + ",\"token_type\":\"Bearer\"}";
}

FetchReport NoConnection()
{
    FetchReport report;
    report.reported = true;
    report.exitCode = 7;
    report.messages = {"curl: (7) Failed to connect to auth port 443"};
    return report;
}

// The lifetime rows show these rules. Zero, negative and non-numeric text give 0. Anything over a
// day, even "1e999" as text, is capped at 86400. A quoted number is read with its blanks trimmed,
// and a missing expires_in gives 300. Status 400 and 401 both mean InvalidClient, while 5xx and
// redirects give Failed with their own reason. The body must be exactly one JSON object, valid
// UTF-8, with a string access_token holding no line break. Nesting may reach 1024 levels counting
// the outer object: 1023 brackets pass, 1024 fail.
INSTANTIATE_TEST_SUITE_P(
    Answers, TokenAnswerTable,
    ::testing::Values(
        TokenCase{"Usual", Http(200), TokenJson("1800"), Kind::Token, 1800, ""},
        TokenCase{"ExpiresZero", Http(200), TokenJson("0"), Kind::Token, 0, ""},
        TokenCase{"ExpiresNegative", Http(200), TokenJson("-60"), Kind::Token, 0, ""},
        TokenCase{"ExpiresHuge", Http(200), TokenJson("1000000000000"), Kind::Token, 86400, ""},
        TokenCase{"ExpiresAsText", Http(200), TokenJson("\"300\""), Kind::Token, 300, ""},
        TokenCase{"ExpiresMissing", Http(200), "{\"access_token\":\"eyJ.abc-123\"}", Kind::Token, 300, ""},
        TokenCase{"InvalidClient400", Http(400), "{\"error\":\"invalid_client\",\"error_description\":\"x\"}",
                  Kind::InvalidClient, 0, ""},
        TokenCase{"Unauthorized401", Http(401), "{\"error\":\"unauthorized_client\"}", Kind::InvalidClient, 0, ""},
        TokenCase{"Html", Http(200), "<html><body>Login</body></html>", Kind::Failed, 0, "answer is not JSON"},
        TokenCase{"ServerError", Http(500), "{\"error\":\"Something went wrong\"}", Kind::Failed, 0,
                  "HTTP 500: internal server error"},
        // Not followed: the reason names it.
        TokenCase{"Redirect307", Http(307), "", Kind::Failed, 0,
                  "the token address redirects (HTTP 307); sign-in follows no redirect"},
        TokenCase{"Redirect301", Http(301), "<html>Moved</html>", Kind::Failed, 0,
                  "the token address redirects (HTTP 301); sign-in follows no redirect"},
        TokenCase{"Empty", Http(200), "", Kind::Failed, 0, "empty answer"},
        TokenCase{"NoAccessToken", Http(200), "{\"expires_in\":1800}", Kind::Failed, 0,
                  "answer without access_token"},
        TokenCase{"TokenNotText", Http(200), "{\"access_token\":42}", Kind::Failed, 0,
                  "answer without access_token"},
        // It would end the header line and start another.
        TokenCase{"TokenWithLineBreak", Http(200), "{\"access_token\":\"a\\r\\nX-Evil: 1\"}", Kind::Failed, 0,
                  "access_token unusable"},
        TokenCase{"JsonArray", Http(200), "[1,2]", Kind::Failed, 0, "answer is not JSON"},
        TokenCase{"ExpiresZeroWithExponent", Http(200), TokenJson("0e40"), Kind::Token, 0, ""},
        TokenCase{"ExpiresAsTextInBlanks", Http(200), TokenJson("\" 300 \""), Kind::Token, 300, ""},
        TokenCase{"ExpiresAsNoNumber", Http(200), TokenJson("\"soon\""), Kind::Token, 0, ""},
        TokenCase{"ExpiresTooLargeForANumber", Http(200), TokenJson("\"1e999\""), Kind::Token, 86400, ""},
        TokenCase{"ByteOrderMarkInFront", Http(200), "\xEF\xBB\xBF" + TokenJson("1800"), Kind::Token, 1800, ""},
        // The answer is one object and nothing after it, a zero byte neither.
        TokenCase{"TextAfterTheObject", Http(200), TokenJson("1800") + "{}", Kind::Failed, 0, "answer is not JSON"},
        TokenCase{"ZeroByteThenText", Http(200), TokenJson("1800") + std::string(1, '\0') + "x", Kind::Failed, 0,
                  "answer is not JSON"},
        // 1024 arrays and objects deep at most, the answer itself counted.
        TokenCase{"NestedDeepest", Http(200),
                  "{\"access_token\":\"eyJ.abc-123\",\"x\":" + std::string(1023, '[') + std::string(1023, ']') + "}",
                  Kind::Token, 300, ""},
        TokenCase{"NestedTooDeep", Http(200),
                  "{\"access_token\":\"eyJ.abc-123\",\"x\":" + std::string(1024, '[') + std::string(1024, ']') + "}",
                  Kind::Failed, 0, "answer is not JSON"},
        TokenCase{"NotUtf8", Http(200), "{\"access_token\":\"eyJ\xE9\"}", Kind::Failed, 0, "answer is not JSON"},
        TokenCase{"NoConnection", NoConnection(), "", Kind::Failed, 0,
                  "no answer: Failed to connect to auth port 443"}),
    [](const auto& param) { return std::string(param.param.name); });

// The margin comes out as the smaller of a minute and a tenth of the lifetime. 1800 s gives 60 s
// early, so renewal is at 1740. 300 s gives 30 s early, so renewal is at 270. A zero or negative
// lifetime renews at t itself.
TEST(TokenRenewal, ShortlyBeforeTheEnd)
{
    const SteadyTime t = SteadyTime{} + std::chrono::hours(1);
    EXPECT_EQ(RenewalTime(t, seconds(1800)), t + seconds(1740)); // a minute early
    EXPECT_EQ(RenewalTime(t, seconds(300)), t + seconds(270));   // a tenth early
    EXPECT_EQ(RenewalTime(t, seconds(0)), t);                    // at once
    EXPECT_EQ(RenewalTime(t, seconds(-5)), t);
    // A huge lifetime is first capped at a day, 86400 s, and then renewed a minute early, at t +
    // 86340 s.
    EXPECT_EQ(RenewalTime(t, seconds(1'000'000'000'000)), t + seconds(86400 - 60));
}

} // namespace
