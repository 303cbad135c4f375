// The Windows log: a file when AVISTREL_LOG names one, with every level of
// every channel; no secret handling here, that is the callers' part.
#include "log_sink.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

TEST(Win32Log, AFileNamedInTheEnvironmentGetsEveryLine)
{
    // Before anything logs: the file is looked up once, at the first line.
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "avistrel-log-test.log";
    std::filesystem::remove(path);
    ASSERT_EQ(_wputenv_s(L"AVISTREL_LOG", path.wstring().c_str()), 0);

    EXPECT_TRUE(LogEnabled(LogChannel::Feed, LogLevel::Debug));
    EXPECT_TRUE(LogEnabled(LogChannel::Rotator, LogLevel::Debug));
    Log(LogChannel::Feed, LogLevel::Debug, "fetched", 1234, "bytes");
    Log(LogChannel::Rotator, LogLevel::Warning, "no answer from", "127.0.0.1:4533");

    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    EXPECT_EQ(text.str(), "avistrel.feed.debug: fetched 1234 bytes\n"
                          "avistrel.rotator.warning: no answer from 127.0.0.1:4533\n");
}
