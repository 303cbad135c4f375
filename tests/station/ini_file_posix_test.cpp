// The settings file's cases that need POSIX: file modes, users, a file
// size limit standing in for a full disk.
#include "ini_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "expect_write_error.h"
#include "file_size_limit.h"

namespace {

class IniFilePosixTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    std::string PathOf(const char* name) const { return dir.filePath(name).toStdString(); }

    static std::string Contents(const std::string& path)
    {
        QFile file(QString::fromStdString(path));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
        return file.readAll().toStdString();
    }

    static void Put(const std::string& path, const std::string& text)
    {
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path;
        ASSERT_EQ(file.write(text.data(), static_cast<qint64>(text.size())), static_cast<qint64>(text.size()));
    }

    QStringList Entries() const { return QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries); }

    QTemporaryDir dir;
};

TEST_F(IniFilePosixTest, ReplacingKeepsPermissions)
{
    const std::string path = PathOf("Avistrel.ini");
    Put(path, "[Avistrel]\nQth_Lat=1\n");
    const QString name = QString::fromStdString(path);
    ASSERT_TRUE(QFile::setPermissions(name, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    const QFileDevice::Permissions before = QFile::permissions(name);

    IniFile(path).WriteString("Avistrel", "Qth_Lat", "2");

    EXPECT_EQ(Contents(path), "[Avistrel]\nQth_Lat=2\n");
    EXPECT_EQ(QFile::permissions(name).toInt(), before.toInt());
}

// A disk that fills up while the new file is written must leave the old one
// whole, and no temporary file behind.
TEST_F(IniFilePosixTest, FullDiskLeavesTheOldFile)
{
    const std::string path = PathOf("Avistrel.ini");
    const std::string old = "; keep me\r\n[Avistrel]\r\nAdd=https://example.org/?\r\nQth_Lat=46.0\r\n";
    Put(path, old);
    {
        FileSizeLimit limit(old.size());
        ExpectWriteError(path);
    }
    EXPECT_EQ(Contents(path), old);
    EXPECT_EQ(Entries(), QStringList{"Avistrel.ini"});
}

// The directory would let a new file be renamed over a read-only one; the
// write must fail all the same. Root may write anything, so as root the
// check runs in a child that has dropped to an ordinary user.
TEST_F(IniFilePosixTest, ReadOnlyFileInWritableDirectoryIsNotReplaced)
{
    const std::string path = PathOf("Avistrel.ini");
    const std::string old = "[Avistrel]\nQth_Lat=46.0\n";
    Put(path, old);
    ASSERT_TRUE(QFile::setPermissions(QString::fromStdString(path),
                                      QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777)));

    EXPECT_EXIT(
        {
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
                std::_Exit(2);
            try {
                IniFile(PathOf("probe.ini")).WriteString("Avistrel", "Qth_Lat", "1");
            } catch (const SettingsWriteError&) {
                std::_Exit(3); // the directory itself is not writable: the check would prove nothing
            }
            try {
                IniFile(path).WriteString("Avistrel", "Qth_Lat", "47.0000");
            } catch (const SettingsWriteError& e) {
                std::_Exit(std::string(e.what()) == "Unable to write to " + path ? 0 : 4);
            }
            std::_Exit(5);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(Contents(path), old);
}

// A writable file in a folder that takes no new file: written in place, as
// an ordinary user (root could create the temporary file anyway). A full
// disk there is still reported.
TEST_F(IniFilePosixTest, WritableFileInReadOnlyDirectoryIsWrittenInPlace)
{
    const std::string path = PathOf("Avistrel.ini");
    const std::string old = "; keep me\n[Avistrel]\nQth_Lat=46.0\n";
    Put(path, old);
    ASSERT_TRUE(QFile::setPermissions(QString::fromStdString(path), QFileDevice::Permissions(0x6666)));
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x5555)));

    EXPECT_EXIT(
        {
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
                std::_Exit(2);
            try {
                IniFile(PathOf("probe.ini")).WriteString("Avistrel", "Qth_Lat", "1");
                std::_Exit(3); // the folder takes new files: the check would prove nothing
            } catch (const SettingsWriteError&) {
            }
            try {
                IniFile ini(path);
                ini.WriteString("Avistrel", "Qth_Lat", "47.0000");
                if (Contents(path) != "; keep me\n[Avistrel]\nQth_Lat=47.0000\n")
                    std::_Exit(7);
            } catch (const SettingsWriteError&) {
                std::_Exit(4);
            }
            try {
                FileSizeLimit limit(old.size());
                IniFile(path).WriteString("Avistrel", "Add", std::string(1000, 'x'));
                std::_Exit(5);
            } catch (const SettingsWriteError& e) {
                std::_Exit(std::string(e.what()) == "Unable to write to " + path ? 0 : 6);
            }
        },
        ::testing::ExitedWithCode(0), "");
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7700)));
    EXPECT_EQ(Entries(), QStringList{"Avistrel.ini"});
}

} // namespace
