#include "ini_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "expect_write_error.h"
#include "temp_folder.h"

namespace {

class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.Valid()); }

    std::string PathOf(const char* name) const { return dir.File(name); }

    static std::string Contents(const std::string& path) { return FileBytes(path); }

    static void Put(const std::string& path, const std::string& text) { ASSERT_TRUE(PutFileBytes(path, text)) << path; }

    std::vector<std::string> Entries() const { return dir.Entries(); }

    TempFolder dir;
};

TEST_F(IniFileTest, MissingFileGivesDefaultsAndFirstWriteCreatesIt)
{
    IniFile ini(PathOf("Avistrel.ini"));
    EXPECT_EQ(ini.ReadString("Avistrel", "Qth_Lat", "46.0"), "46.0");

    ini.WriteString("Avistrel", "Qth_Lat", "47.5000");
    ini.WriteString("Avistrel", "Qth_Lon", "12.0000");

    EXPECT_EQ(Contents(ini.Path()), "[Avistrel]\nQth_Lat=47.5000\nQth_Lon=12.0000\n");
    EXPECT_EQ(ini.ReadString("avistrel", "QTH_LAT", "46.0"), "47.5000");
    EXPECT_EQ(ini.ReadString("Avistrel", "Radius", "0.7"), "0.7");
    EXPECT_EQ(Entries(), std::vector<std::string>{"Avistrel.ini"}) << "no temporary file may stay behind";
}

TEST_F(IniFileTest, WindowsFileKeepsItsOtherContent)
{
    const std::string path = PathOf("Avistrel.ini");
    Put(path, "; written on Windows\r\n"
              "[Station]\r\n"
              "Name = M\xFC" "ller\r\n"
              "\r\n"
              "[AVISTREL]\r\n"
              " qth_lat = 46.5 \r\n"
              "Note=\xB0 " "\xE9\r\n");
    IniFile ini(path);
    EXPECT_EQ(ini.ReadString("Station", "Name", ""), "M\xFC" "ller");
    EXPECT_EQ(ini.ReadString("Avistrel", "Qth_Lat", ""), "46.5");

    ini.WriteString("Avistrel", "Qth_Lat", "47.0000");
    ini.WriteString("Avistrel", "ScP", "jo\xE9" "12");

    EXPECT_EQ(Contents(path), "; written on Windows\r\n"
                              "[Station]\r\n"
                              "Name = M\xFC" "ller\r\n"
                              "\r\n"
                              "[AVISTREL]\r\n"
                              "Qth_Lat=47.0000\r\n"
                              "Note=\xB0 " "\xE9\r\n"
                              "ScP=jo\xE9" "12\r\n");
}

TEST_F(IniFileTest, SeveralKeysAtOnceReadAsOneByOne)
{
    const std::vector<IniFile::Wanted> wanted = {
        {"Qth_Lat", "46.0"}, {"Radius", "0.7"}, {"ScP", "jn56tr"}, {"Add", "default"}, {"Note", "n"}};
    EXPECT_EQ(IniFile(PathOf("missing.ini")).ReadStrings("Avistrel", wanted),
              (std::vector<std::string>{"46.0", "0.7", "jn56tr", "default", "n"}));

    const std::string path = PathOf("Avistrel.ini");
    Put(path, "[Other]\nRadius=9\n[avistrel]\r\n qth_lat = 47.5 \r\nScP=\r\nADD=\"x?\"\r\nRadius=1\r\nRadius=2\r\n");
    const IniFile ini(path);
    const std::vector<std::string> values = ini.ReadStrings("Avistrel", wanted);
    EXPECT_EQ(values, (std::vector<std::string>{"47.5", "1", "", "x?", "n"}));
    for (std::size_t i = 0; i < wanted.size(); ++i)
        EXPECT_EQ(values[i], ini.ReadString("Avistrel", wanted[i].key, wanted[i].defaultValue)) << wanted[i].key;
}

TEST_F(IniFileTest, UnwritablePathsRaiseTheError)
{
    ASSERT_TRUE(std::filesystem::create_directory(PathOf("Avistrel.ini")));
    ExpectWriteError(PathOf("Avistrel.ini"));
    EXPECT_TRUE(std::filesystem::is_directory(PathOf("Avistrel.ini")));

    Put(PathOf("plain"), "x");
    ExpectWriteError(PathOf("plain") + "/Avistrel.ini");
    EXPECT_EQ(Contents(PathOf("plain")), "x");

    ExpectWriteError(PathOf("missing") + "/Avistrel.ini");
}

} // namespace
