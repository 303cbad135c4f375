// What curl.exe receives from the plain source under wine: a command line
// of plain ASCII whatever the address holds, split back into exactly
// "--url" and the address.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "curl_record.h"
#include "fake_window.h"
#include "plain_source.h"

namespace {

struct CommandLineCase {
    const char* name;
    std::string address;
    std::string sent; // what "--url" is followed by
};

void PrintTo(const CommandLineCase& c, std::ostream* os) { *os << c.name; }

class CurlCommandLine : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CurlCommandLine, IsAsciiAndSplitsBackIntoTheAddress)
{
    RecordedCurl curl;
    ASSERT_TRUE(curl.Valid());
    FakeWindow window;
    Station station(window);
    station.state.QueryUrl = GetParam().address;
    station.fetchTimeoutMs = 60000;
    const RunResult result = PlainSource().Fetch(station, PumpEvents::ExceptUserInput);
    ASSERT_EQ(result.outcome, RunOutcome::Exited);
    ASSERT_EQ(result.exitCode, 0);

    const std::vector<RecordedCurl::Call> calls = curl.Calls();
    ASSERT_EQ(calls.size(), 1u);
    for (const unsigned char c : calls[0].commandLine)
        EXPECT_LT(c, 0x80) << calls[0].commandLine;
    EXPECT_THAT(calls[0].arguments, ::testing::ElementsAre("--url", GetParam().sent));
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, CurlCommandLine,
    ::testing::Values(
        // U+FF02 would come out of a best-fit conversion as '"'.
        CommandLineCase{"FullwidthQuotationMark",
                        "http://127.0.0.1:1/api/states/all?x=\xEF\xBC\x82 --output C:\\t.txt \xEF\xBC\x82&",
                        "http://127.0.0.1:1/api/states/all?x=%EF%BC%82 --output C:\\t.txt %EF%BC%82&"},
        CommandLineCase{"Accents", "http://127.0.0.1:1/k\xC3\xB6ln/caf\xC3\xA9?", "http://127.0.0.1:1/k%C3%B6ln/caf%C3%A9?"},
        CommandLineCase{"NotUtf8", "http://127.0.0.1:1/a\xE9\xFF?", "http://127.0.0.1:1/a%E9%FF?"},
        CommandLineCase{"Ascii", "http://127.0.0.1:1/api/states/all?lamin=1", "http://127.0.0.1:1/api/states/all?lamin=1"}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
