#pragma once

#include <gtest/gtest.h>

#include <string>

#include "ini_file.h"

// A write to `path` must fail with the error the window shows.
inline void ExpectWriteError(const std::string& path)
{
    try {
        IniFile(path).WriteString("Avistrel", "Qth_Lat", "47.0000");
        ADD_FAILURE() << "the write to " << path << " did not fail";
    } catch (const SettingsWriteError& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + path);
        EXPECT_EQ(e.path(), path);
    }
}
