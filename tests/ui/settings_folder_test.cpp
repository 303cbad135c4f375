#include <gtest/gtest.h>

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

namespace {

bool WaitForService(const QString& name, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        if (QDBusConnection::sessionBus().interface()->isServiceRegistered(name))
            return true;
        QThread::msleep(20);
    }
    return false;
}

QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Write(const QString& path, const QByteArray& text)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// Where the program is started from and what it is told; relative to one
// temporary folder that holds the home, the start folder and a config base.
struct Start {
    const char* name;
    bool configHome;
    const char* xdgConfigHome; // nullptr: unset
    const char* settingsAt;    // where Avistrel.ini must be read and written
    const char* untouched;     // a copy there must stay as it is
};

class SettingsFolder : public ::testing::TestWithParam<Start> {};

// The folder that is read must be the folder that is written: a station
// saved from the menu is found again at the next start from the menu, and
// a terminal start keeps to its own folder.
TEST_P(SettingsFolder, ReadsAndWritesTheSettingsInOneFolder)
{
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "needs a session bus";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir root(dir.path());
    ASSERT_TRUE(root.mkpath(QStringLiteral("home")));
    ASSERT_TRUE(root.mkpath(QStringLiteral("start")));

    const QString settings = root.filePath(QString::fromUtf8(GetParam().settingsAt));
    const QString decoy = root.filePath(QString::fromUtf8(GetParam().untouched));
    Write(settings, "[Avistrel]\nQth_Lat=47.5000\nScP=jo30aa\n");
    Write(decoy, "[Avistrel]\nQth_Lat=12.0000\n");

    QProcess program;
    program.setWorkingDirectory(root.filePath(QStringLiteral("start")));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), root.filePath(QStringLiteral("home")));
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    if (GetParam().xdgConfigHome)
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QString::fromUtf8(GetParam().xdgConfigHome)));
    program.setProcessEnvironment(env);
    QStringList arguments;
    if (GetParam().configHome)
        arguments << QStringLiteral("--config-home");
    program.start(QStringLiteral(AVISTREL_BINARY), arguments);
    ASSERT_TRUE(program.waitForStarted(10000));
    ASSERT_TRUE(WaitForService(QStringLiteral("dde.Avistrel"), 20000)) << program.readAllStandardError().toStdString();
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitCode(), 0);

    const QByteArray written = Read(settings);
    EXPECT_TRUE(written.contains("Qth_Lat=47.5000")) << written.toStdString();
    EXPECT_TRUE(written.contains("ScP=jo30aa")) << written.toStdString();
    EXPECT_TRUE(written.contains("Radius=0.7000")) << "not written at close: " << written.toStdString();
    EXPECT_EQ(Read(decoy), QByteArray("[Avistrel]\nQth_Lat=12.0000\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Starts, SettingsFolder,
    ::testing::Values(
        Start{"Terminal", false, "conf", "start/Avistrel.ini", "conf/avistrel/Avistrel.ini"},
        Start{"MenuWithXdgConfigHome", true, "conf", "conf/avistrel/Avistrel.ini", "start/Avistrel.ini"},
        Start{"MenuWithoutXdgConfigHome", true, nullptr, "home/.config/avistrel/Avistrel.ini",
              "start/Avistrel.ini"}),
    [](const ::testing::TestParamInfo<Start>& start) { return std::string(start.param.name); });

// A first start from the menu finds no folder and makes one; what the
// window saves lands there and nowhere else.
TEST(SettingsFolderFirstStart, CreatesTheFolderAndSavesInIt)
{
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "needs a session bus";
    QTemporaryDir home;
    QTemporaryDir start;
    ASSERT_TRUE(home.isValid() && start.isValid());
    QProcess program;
    program.setWorkingDirectory(start.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(AVISTREL_BINARY), {QStringLiteral("--config-home")});
    ASSERT_TRUE(program.waitForStarted(10000));
    ASSERT_TRUE(WaitForService(QStringLiteral("dde.Avistrel"), 20000)) << program.readAllStandardError().toStdString();
    const QString folder = home.filePath(QStringLiteral(".config/avistrel"));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(20000));

    EXPECT_TRUE(Read(folder + QStringLiteral("/Avistrel.ini")).startsWith("[Avistrel]"));
    EXPECT_EQ(QDir(start.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

} // namespace
