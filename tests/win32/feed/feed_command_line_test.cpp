// What curl.exe receives from the Windows program's feed source under wine,
// on each of its paths: the service's query, its token request and a
// receiver's fetch. Whatever the addresses hold, each command line is plain
// ASCII and splits back into the arguments meant, so that a fullwidth
// quotation mark (U+FF02), which best-fit conversion makes '"', cannot end
// the address and turn the rest into options such as --output.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "curl_record.h"
#include "fake_window.h"
#include "feed_answer_source.h"

namespace {

// U+FF02, then text that would be options once it came out as '"'.
constexpr const char* kQuoted = "\xEF\xBC\x82 --output C:\\t.txt \xEF\xBC\x82";
constexpr const char* kQuotedSent = "%EF%BC%82 --output C:\\t.txt %EF%BC%82";

struct FeedPathCase {
    const char* name;
    std::string address;
    std::string tokenUrl; // empty: no account
    std::vector<std::string> urls; // what "--url" is followed by, call by call
};

void PrintTo(const FeedPathCase& c, std::ostream* os) { *os << c.name; }

class FeedCommandLine : public ::testing::TestWithParam<FeedPathCase> {};

TEST_P(FeedCommandLine, IsAsciiAndSplitsBackIntoTheArgumentsMeant)
{
    const FeedPathCase& row = GetParam();
    RecordedCurl curl;
    ASSERT_TRUE(curl.Valid());
    FakeWindow window;
    Station station(window);
    station.state.QueryBase = row.address;
    station.state.QueryUrl = row.address;
    station.fetchTimeoutMs = 60000;
    FeedAnswerSource source;
    if (!row.tokenUrl.empty()) {
        StoreServiceSettings(station.settings, ServiceSettings{row.tokenUrl});
        source.Session().SetCredentials(Credentials{"field-day-client", "secret"});
    }
    source.Fetch(station, PumpEvents::ExceptUserInput);

    const std::vector<RecordedCurl::Call> calls = curl.Calls();
    ASSERT_EQ(calls.size(), row.urls.size());
    for (std::size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(calls[i].commandLine);
        EXPECT_TRUE(std::all_of(calls[i].commandLine.begin(), calls[i].commandLine.end(),
                                [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
        const std::vector<std::string>& arguments = calls[i].arguments;
        // The address is the last argument, whole, and nothing after it.
        ASSERT_GE(arguments.size(), 2u);
        EXPECT_EQ(arguments[arguments.size() - 2], "--url");
        EXPECT_EQ(arguments.back(), row.urls[i]);
        EXPECT_THAT(arguments, ::testing::Not(::testing::Contains("--output")));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, FeedCommandLine,
    ::testing::Values(
        FeedPathCase{"ServiceQuery", std::string("http://127.0.0.1:1/api/states/all?x=") + kQuoted, "",
                     {std::string("http://127.0.0.1:1/api/states/all?x=") + kQuotedSent}},
        // The token request fails against the stand-in; the query follows
        // without a token.
        FeedPathCase{"TokenRequestAndQuery", "http://127.0.0.1:1/api/states/all?k\xC3\xB6ln",
                     std::string("http://127.0.0.1:1/token?") + kQuoted,
                     {std::string("http://127.0.0.1:1/token?") + kQuotedSent,
                      "http://127.0.0.1:1/api/states/all?k%C3%B6ln"}},
        FeedPathCase{"Receiver", std::string("http://127.0.0.1:1/") + kQuoted + "/data/aircraft.json", "",
                     {std::string("http://127.0.0.1:1/") + kQuotedSent + "/data/aircraft.json"}},
        // The user name and password go on standard input; the rest is the
        // argument.
        FeedPathCase{"ReceiverWithPassword",
                     std::string("http://op:pw@127.0.0.1:1/") + kQuoted + "/data/aircraft.json", "",
                     {std::string("http://127.0.0.1:1/") + kQuotedSent + "/data/aircraft.json"}},
        FeedPathCase{"ReceiverNotUtf8", "http://127.0.0.1:1/a\xE9\xFF/data/aircraft.json", "",
                     {"http://127.0.0.1:1/a%E9%FF/data/aircraft.json"}}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
