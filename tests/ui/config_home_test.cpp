#include <gtest/gtest.h>

#include <ostream>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "config_home.h"

namespace {

struct FolderCase {
    const char* xdgConfigHome;
    const char* expected;
};

// Printed into ctest's test names, which must stay the same from build to
// build (unprinted, they hold the addresses of the texts).
void PrintTo(const FolderCase& folder, std::ostream* out)
{
    *out << '"' << folder.xdgConfigHome << "\" -> " << folder.expected;
}

class ConfigHomeFolderCases : public ::testing::TestWithParam<FolderCase> {};

TEST_P(ConfigHomeFolderCases, FollowsTheXdgRules)
{
    EXPECT_EQ(ConfigHomeFolder(GetParam().xdgConfigHome, QStringLiteral("/home/op")).toStdString(),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Variables, ConfigHomeFolderCases,
    ::testing::Values(FolderCase{"", "/home/op/.config/avistrel"},
                      FolderCase{"/srv/conf", "/srv/conf/avistrel"},
                      FolderCase{"/srv/conf/", "/srv/conf/avistrel"},
                      // Relative values are to be ignored, not taken from
                      // wherever the program happens to start.
                      FolderCase{"conf", "/home/op/.config/avistrel"},
                      FolderCase{"./conf", "/home/op/.config/avistrel"}));

// Each case works in a home of its own and leaves the process's current
// directory and environment as it found them.
class EnterConfigHomeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        savedHome_ = qgetenv("HOME");
        savedXdg_ = qgetenv("XDG_CONFIG_HOME");
        savedCwd_ = QDir::currentPath();
        qputenv("HOME", QFile::encodeName(home_.path()));
        qunsetenv("XDG_CONFIG_HOME");
    }
    void TearDown() override
    {
        QDir::setCurrent(savedCwd_);
        qputenv("HOME", savedHome_);
        if (savedXdg_.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", savedXdg_);
    }
    QString Home(const QString& relative) const { return QDir(home_.path()).filePath(relative); }

    QTemporaryDir home_;
    QByteArray savedHome_;
    QByteArray savedXdg_;
    QString savedCwd_;
};

TEST_F(EnterConfigHomeTest, CreatesAPrivateFolderAndWorksInIt)
{
    // No ~/.config yet: a fresh account.
    ASSERT_EQ(EnterConfigHome(), QString());
    const QString folder = Home(QStringLiteral(".config/avistrel"));
    EXPECT_EQ(QDir::currentPath(), QFileInfo(folder).canonicalFilePath());
    EXPECT_EQ(QFileInfo(folder).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(EnterConfigHomeTest, TakesAnExistingFolderAsItIs)
{
    const QString folder = Home(QStringLiteral("conf/avistrel"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile ini(folder + QStringLiteral("/Avistrel.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Avistrel]\nQth_Lat=47.5000\n");
    ini.close();
    const QFile::Permissions before = QFileInfo(folder).permissions();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(Home(QStringLiteral("conf"))));

    ASSERT_EQ(EnterConfigHome(), QString());
    EXPECT_EQ(QDir::currentPath(), QFileInfo(folder).canonicalFilePath());
    EXPECT_EQ(QFileInfo(folder).permissions(), before);
    QFile again(QStringLiteral("Avistrel.ini"));
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), QByteArray("[Avistrel]\nQth_Lat=47.5000\n"));
}

struct Blocked {
    const char* what;
    const char* fileAt;      // a plain file put where a folder must go
    const char* xdgRelative; // XDG_CONFIG_HOME below the home
    const char* message;
};

void PrintTo(const Blocked& blocked, std::ostream* out) { *out << blocked.what; }

class BlockedFolder : public EnterConfigHomeTest, public ::testing::WithParamInterface<Blocked> {};

// The settings must not quietly go somewhere else: the caller is told and
// the current directory stays.
TEST_P(BlockedFolder, SaysWhyAndStaysWhereItWas)
{
    QFile blocker(Home(QString::fromUtf8(GetParam().fileAt)));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(blocker).absolutePath()));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(Home(QString::fromUtf8(GetParam().xdgRelative))));
    const QString before = QDir::currentPath();

    const QString problem = EnterConfigHome();
    EXPECT_TRUE(problem.startsWith(QString::fromUtf8(GetParam().message))) << problem.toStdString();
    EXPECT_TRUE(problem.contains(Home(QStringLiteral("conf/avistrel")))) << problem.toStdString();
    EXPECT_EQ(QDir::currentPath(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlockedFolder,
    ::testing::Values(Blocked{"FolderIsAFile", "conf/avistrel", "conf", "the settings folder "},
                      Blocked{"ParentIsAFile", "conf", "conf", "cannot create the settings folder "}),
    [](const ::testing::TestParamInfo<Blocked>& blocked) { return std::string(blocked.param.what); });

} // namespace
