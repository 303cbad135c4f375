// The settings file's cases that need POSIX: a file size limit standing in
// for a full disk, and a current folder deleted under the program (Windows
// keeps a process's current folder from being deleted).
#include "settings_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "file_size_limit.h"
#include "settings_file_fixture.h"

namespace {

class SettingsFilePosixTest : public SettingsFileTest {};

// A disk that fills up during the close keeps the keys written before, makes
// none after, and loses nothing; the next close writes the rest.
TEST_F(SettingsFilePosixTest, FullDiskKeepsTheKeysWrittenBefore)
{
    const std::string firstTwo = "[Avistrel]\n"
                                 "Add=https://opensky-network.org/api/states/all?\n"
                                 "Qth_Lat=46.0000\n";
    ProgramRun run;
    IniFileLesen(run.station);
    {
        FileSizeLimit limit(firstTwo.size());
        ExpectWriteError(run.station, IniPath());
    }
    EXPECT_EQ(Contents(), firstTwo);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"Avistrel.ini"});

    IniFileSchreiben(run.station);
    EXPECT_EQ(Contents(), kDefaultFile);
}

// The folder the program was started in has been deleted: the start gives
// the defaults, the close the usual error, and neither the library's.
TEST_F(SettingsFilePosixTest, DeletedCurrentFolderGivesDefaultsAndThePlainWriteError)
{
    ASSERT_TRUE(std::filesystem::create_directory(dir.File("gone")));
    std::filesystem::current_path(dir.File("gone"));
    ASSERT_TRUE(std::filesystem::remove(dir.File("gone")));

    ProgramRun run;
    EXPECT_NO_THROW(IniFileLesen(run.station));
    ExpectFields(run, {"46.0", "11.0", "650", "jn56tr", "0.7"});
    EXPECT_EQ(run.station.state.QthLat, 46);
    EXPECT_TRUE(run.window.messages.empty());
    ExpectWriteError(run.station, "./Avistrel.ini");
}

} // namespace
