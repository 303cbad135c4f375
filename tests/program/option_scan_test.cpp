#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "option_scan.h"

namespace {

using Work = OptionScan::Work;

// Both programs' command lines as the scan reads them. The programs run the
// work and print the texts (tests/ui/credentials_cli_test.cpp and, under
// wine, tests/win32/service/credential_store_test.cpp); here, what starts the
// window and what the window's own options (Qt's, --config-home) do.
TEST(OptionScan, WhatEachCommandLineAsks)
{
    const struct {
        std::vector<std::string> arguments; // after the program's name
        Work work;
        std::string message;
    } rows[] = {
        {{}, Work::Window, ""},
        {{"--"}, Work::Window, ""},
        {{"-"}, Work::Window, ""},
        {{""}, Work::Window, ""},
        {{"---"}, Work::Window, ""},
        {{"--="}, Work::Window, ""},
        {{"-platform", "offscreen"}, Work::Window, ""},
        {{"--config-home", "--config-home"}, Work::Window, ""},
        {{"--", "--help"}, Work::Mistake,
         "Avistrel: '--help' follows '--', which ends the options; Avistrel takes no other arguments\n"},
        {{"--", "--"}, Work::Mistake,
         "Avistrel: '--' follows '--', which ends the options; Avistrel takes no other arguments\n"},
        {{"--version", "---"}, Work::Mistake, "Unknown option '-'.\n"},
        {{"--version", "--="}, Work::Mistake, "Unknown option '--='.\n"},
        {{"-hv"}, Work::Window, ""},
        {{"--help", "-hv"}, Work::Mistake, "Unknown option 'hv'.\n"},
        {{"--help", "--config-home=x"}, Work::Help, ""},
        {{"--forget-credentials", "--"}, Work::Forget, ""},
        {{"--forget-credentials", "--forget-credentials"}, Work::Forget, ""},
        {{"--import-credentials", "--help"}, Work::Import, ""},
        {{"--import-credentials"}, Work::Mistake, "Missing value after '--import-credentials'.\n"},
        {{"--import-credentials", "--"}, Work::Mistake, "Missing value after '--import-credentials'.\n"},
    };
    for (const auto& row : rows) {
        std::vector<std::string> arguments{"Avistrel"};
        arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
        std::string trace;
        for (const std::string& argument : row.arguments)
            trace += "[" + argument + "]";
        SCOPED_TRACE(trace);
        const OptionScan scan = ScanOptions(arguments, {"config-home"});
        EXPECT_EQ(scan.work, row.work);
        EXPECT_EQ(scan.message, row.message);
        EXPECT_EQ(scan.exitCode, row.work == Work::Mistake ? 1 : 0);
    }
    // The window's options are unknown where the program has none.
    EXPECT_EQ(ScanOptions({"Avistrel.exe", "--config-home", "--version"}).message,
              "Unknown option 'config-home'.\n");
    // A name alone is all a program may be given.
    EXPECT_EQ(ScanOptions({"Avistrel"}).work, Work::Window);
    EXPECT_EQ(ScanOptions({}).work, Work::Window);
    const OptionScan last = ScanOptions({"Avistrel", "--import-credentials=a.json", "--import-credentials", "b.json"});
    EXPECT_EQ(last.work, Work::Import);
    EXPECT_EQ(last.path, "b.json");
    EXPECT_TRUE(ScanOptions({"Avistrel", "-h", "--help-all"}).helpAll);
}

} // namespace
