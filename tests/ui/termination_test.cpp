/*
 * Starts the built program as a child in an empty temporary directory with the offscreen platform,
 * waits until it holds its D-Bus name, then sends it one signal and checks that it exits normally
 * with status 0 having written its settings file. No settings file exists before the signal, so
 * the file and the station values checked come from the shutdown alone.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDBusConnection>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <csignal>

#include "wait_for_service.h"

namespace {

class Termination : public ::testing::TestWithParam<int> {};

// A kill or a logout must not lose the operator's settings: the window is
// closed the normal way, which writes them.
TEST_P(Termination, ClosesTheWindowAndWritesTheSettings)
{
    // The D-Bus name is how the program's readiness is seen, so without a session bus the wait
    // could only time out.
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "needs a session bus";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    QProcess program;
    program.setWorkingDirectory(dir.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(AVISTREL_BINARY), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    // Signalling once the process has merely started could arrive before the program's signal
    // handlers are in place.
    ASSERT_TRUE(WaitForService(QStringLiteral("dde.Avistrel"), 20000));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Avistrel.ini"))));

    ::kill(static_cast<pid_t>(program.processId()), GetParam());
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);

    QFile ini(dir.filePath(QStringLiteral("Avistrel.ini")));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray text = ini.readAll();
    EXPECT_TRUE(text.startsWith("[Avistrel]")) << text.toStdString();
    for (const char* line : {"Qth_Lat=46.0000", "Qth_Lon=11.0000", "Qth_Alt=650.0000", "ScP=jn56tr",
                             "Radius=0.7000"})
        EXPECT_TRUE(text.contains(line)) << line << " missing from " << text.toStdString();
}

// Each signal runs as its own test instance, each in a fresh directory and process.
INSTANTIATE_TEST_SUITE_P(Signals, Termination, ::testing::Values(SIGTERM, SIGINT, SIGHUP));

} // namespace
