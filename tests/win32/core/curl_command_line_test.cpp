// What curl.exe receives from the plain source under wine: a command line
// of plain ASCII whatever the address holds, split back into exactly
// "--url" and the address.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "plain_source.h"
#include "fake_window.h"
#include "temp_folder.h"

namespace {

std::string ProgramFolder()
{
    char path[MAX_PATH];
    const DWORD size = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, size);
    return folder.substr(0, folder.find_last_of('\\'));
}

std::string Variable(const char* name)
{
    char value[32768];
    const DWORD size = GetEnvironmentVariableA(name, value, sizeof value);
    return size > 0 && size < sizeof value ? std::string(value, size) : std::string();
}

struct CommandLineCase {
    const char* name;
    std::string address;
    std::string sent; // what "--url" is followed by
};

void PrintTo(const CommandLineCase& c, std::ostream* os) { *os << c.name; }

class CurlCommandLine : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CurlCommandLine, IsAsciiAndSplitsBackIntoTheAddress)
{
    TempFolder folder;
    ASSERT_TRUE(folder.Valid());
    const std::string oldPath = Variable("PATH");
    SetEnvironmentVariableA("PATH", (ProgramFolder() + "\\recording_curl;" + oldPath).c_str());
    SetEnvironmentVariableA("AVISTREL_CURL_RECORD", folder.File("record.txt").c_str());
    FakeWindow window;
    Station station(window);
    station.state.QueryUrl = GetParam().address;
    station.fetchTimeoutMs = 60000;
    const RunResult result = PlainSource().Fetch(station, PumpEvents::ExceptUserInput);
    SetEnvironmentVariableA("PATH", oldPath.c_str());
    SetEnvironmentVariableA("AVISTREL_CURL_RECORD", nullptr);
    ASSERT_EQ(result.outcome, RunOutcome::Exited);
    ASSERT_EQ(result.exitCode, 0);

    std::ifstream file(folder.File("record.txt"), std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 3u);
    for (const unsigned char c : lines[0])
        EXPECT_LT(c, 0x80) << lines[0];
    EXPECT_THAT(std::vector<std::string>(lines.begin() + 1, lines.end()),
                ::testing::ElementsAre("--url", GetParam().sent));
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
