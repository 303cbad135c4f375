/*
 * Checks how the numbers in rate-limit headers and curl's report line are read back after a fetch.
 * ReadHeaderNumber turns one header value into a State and a number, taking the smallest or the
 * largest of repeated values. ReadFetchReport finds the last line that starts with
 * kFetchReportMarker, splits its tab-separated fields, and keeps the other non-empty lines as
 * messages. Its three-argument form also reads reports that older curls write to standard output,
 * and takes that line out of the output it is given.
 */
#include "fetch_report.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "fetch_options.h"

using ::testing::ElementsAre;

namespace {

using State = HeaderNumber::State;

// One row: the header text, which of several repeated values wins, and the state expected. The
// number is checked only for Valid.
struct HeaderCase {
    const char* name;
    std::string value;
    Repeated repeated;
    State state;
    std::int64_t number;
};

void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

class HeaderNumberTable : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderNumberTable, ReadsTheValue)
{
    const HeaderCase& c = GetParam();
    const HeaderNumber read = ReadHeaderNumber(c.value, c.repeated);
    EXPECT_EQ(read.state, c.state);
    if (c.state == State::Valid) {
        EXPECT_EQ(read.value, c.number);
    }
}

constexpr auto kSmall = Repeated::TakeSmallest;
constexpr auto kLarge = Repeated::TakeLargest;
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// Only unsigned whole numbers count: blanks around a number are dropped, and blanks alone read as
// Absent. A comma list is read part by part, so "400, 12" with TakeSmallest gives 12. One bad or
// empty part garbles the whole value. A number past 64 bits is held at the int64 maximum rather
// than refused.
INSTANTIATE_TEST_SUITE_P(
    Values, HeaderNumberTable,
    ::testing::Values(HeaderCase{"Plain", "2140", kSmall, State::Valid, 2140},
                      HeaderCase{"Blanks", "  17 ", kSmall, State::Valid, 17},
                      HeaderCase{"Empty", "", kSmall, State::Absent, 0},
                      HeaderCase{"OnlyBlanks", "   ", kSmall, State::Absent, 0},
                      HeaderCase{"Word", "lots", kSmall, State::Garbled, 0},
                      HeaderCase{"Negative", "-5", kSmall, State::Garbled, 0},
                      HeaderCase{"Fraction", "3.5", kSmall, State::Garbled, 0},
                      HeaderCase{"TrailingLetters", "12abc", kSmall, State::Garbled, 0},
                      HeaderCase{"RepeatedSame", "40, 40", kSmall, State::Valid, 40},
                      HeaderCase{"RepeatedCreditsTakeFewest", "400, 12", kSmall, State::Valid, 12},
                      HeaderCase{"RepeatedWaitTakeLongest", "30,3600", kLarge, State::Valid, 3600},
                      HeaderCase{"RepeatedWithGarbage", "40, lots", kSmall, State::Garbled, 0},
                      HeaderCase{"EmptyPart", "40,", kSmall, State::Garbled, 0},
                      HeaderCase{"Huge", "1000000000", kLarge, State::Valid, 1'000'000'000},
                      HeaderCase{"BeyondSixtyFourBits", "99999999999999999999999", kLarge, State::Valid, kMax}),
    [](const auto& param) { return std::string(param.param.name); });

// After the marker and a tab, the fields come in this order: exit code, HTTP status, redirect
// count, credits left and retry-after seconds.
std::string ReportLine(const std::string& fields)
{
    return std::string(kFetchReportMarker) + "\t" + fields;
}

TEST(FetchReport, ReadsStatusHeadersAndKeepsCurlsMessages)
{
    // The blank line is dropped and curl's own line is kept as a message. Empty header fields read
    // as Absent.
    const FetchReport report = ReadFetchReport(
        {"curl: (47) Maximum (3) redirects followed", "", ReportLine("47\t301\t3\t\t")});
    EXPECT_TRUE(report.reported);
    EXPECT_EQ(report.exitCode, 47);
    EXPECT_EQ(report.httpCode, 301);
    EXPECT_EQ(report.redirects, 3);
    EXPECT_EQ(report.remaining.state, State::Absent);
    EXPECT_EQ(report.retryAfter.state, State::Absent);
    EXPECT_THAT(report.messages, ElementsAre("curl: (47) Maximum (3) redirects followed"));
}

TEST(FetchReport, RateLimitHeaders)
{
    const FetchReport report = ReadFetchReport({ReportLine("0\t429\t0\t0\t3600")});
    EXPECT_EQ(report.httpCode, 429);
    EXPECT_TRUE(report.remaining.valid());
    EXPECT_EQ(report.remaining.value, 0);
    EXPECT_EQ(report.retryAfter.value, 3600);
}

TEST(FetchReport, TabInsideAHeaderValueMakesBothUnreadable)
{
    // Which field is which cannot be told once a value holds a tab.
    const FetchReport report = ReadFetchReport({ReportLine("0\t200\t0\t5\t7\t9")});
    EXPECT_EQ(report.httpCode, 200);
    EXPECT_EQ(report.remaining.state, State::Garbled);
    EXPECT_EQ(report.retryAfter.state, State::Garbled);
}

TEST(FetchReport, OnlyTheLastReportLineCounts)
{
    // An earlier line that only looks like ours stays a message.
    const std::string forged = ReportLine("0\t200\t0\t99999\t");
    const FetchReport report = ReadFetchReport({forged, ReportLine("0\t503\t0\t\t")});
    EXPECT_EQ(report.httpCode, 503);
    EXPECT_EQ(report.remaining.state, State::Absent);
    EXPECT_THAT(report.messages, ElementsAre(forged));
}

TEST(FetchReport, WithoutAReportLineNothingIsReported)
{
    for (const std::vector<std::string>& lines :
         {std::vector<std::string>{}, {"curl: (6) Could not resolve host: x"}, {ReportLine("0")}}) {
        const FetchReport report = ReadFetchReport(lines);
        EXPECT_FALSE(report.reported);
        EXPECT_EQ(report.httpCode, 0);
    }
}

TEST(FetchReport, GarbledNumbersInOurOwnFieldsGiveNoStatus)
{
    // The marker makes the line a report even when its numbers are unreadable. An unreadable exit
    // code reads as -1 and an unreadable status as 0.
    const FetchReport report = ReadFetchReport({ReportLine("x\tabc\t-1\t\t")});
    EXPECT_TRUE(report.reported);
    EXPECT_EQ(report.exitCode, -1);
    EXPECT_EQ(report.httpCode, 0);
}

// An older curl's report: on standard output after the answer before 7.63
// (no %{stderr}), without the exit code before 7.75, with "%header{...}" as
// it stands before 7.84. The answer is left as it came.
TEST(FetchReport, OlderCurlsReportsAreRead)
{
    const std::string answer = "{\"time\":1700000005,\"states\":null}";
    const std::string literalHeaders = "\t%header{X-Rate-Limit-Remaining}\t%header{X-Rate-Limit-Retry-After-Seconds}";
    const struct {
        const char* name;
        std::vector<std::string> errors;
        std::vector<std::string> output;
        int exitStatus;
        int exitCode;
        int httpCode;
        State remaining;
    } cases[] = {
        {"7.55 on standard output",
         {"curl: unknown --write-out variable: 'stderr'", "curl: unknown --write-out variable: 'exitcode'"},
         {answer, "", ReportLine("\t200\t0" + literalHeaders)}, 0, 0, 200, State::Absent},
        {"7.55 after an answer without a line break", {}, {answer, ReportLine("\t503\t0" + literalHeaders)}, 22, 22,
         503, State::Absent},
        {"7.74 on the error stream", {ReportLine("0\t200\t0" + literalHeaders)}, {answer}, 0, 0, 200, State::Absent},
        {"7.88", {ReportLine("0\t200\t0\t3994\t")}, {answer}, 0, 0, 200, State::Valid},
    };
    // errors is the error stream and output is standard output, which ReadFetchReport changes in
    // place. exitStatus is curl's own exit status. An empty exit-code field takes exitStatus, so
    // the second case reads 22, and a literal %header{...} reads as Absent. The report line, and
    // the blank line before it, are taken out, leaving the answer alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> output = c.output;
        const FetchReport report = ReadFetchReport(c.errors, output, c.exitStatus);
        EXPECT_TRUE(report.reported);
        EXPECT_EQ(report.exitCode, c.exitCode);
        EXPECT_EQ(report.httpCode, c.httpCode);
        EXPECT_EQ(report.remaining.state, c.remaining);
        EXPECT_EQ(report.retryAfter.state, State::Absent);
        EXPECT_THAT(output, ElementsAre(answer));
    }
    // With a report on the error stream, an answer's last line that looks
    // like one is the answer's.
    std::vector<std::string> output = {answer, ReportLine("0\t200\t0\t99999\t")};
    // The 17 on the error stream decides the credits left, not the 99999 in output.
    const FetchReport report = ReadFetchReport({ReportLine("0\t200\t0\t17\t")}, output, 0);
    EXPECT_EQ(report.remaining.value, 17);
    EXPECT_EQ(output.size(), 2u);
}

} // namespace
