/*
 * Runs D-Bus clients for the endpoint tests: gdbus processes through RunClient, a named connection
 * of this process for hand-built messages, and a long-running gdbus monitor whose printed lines
 * are gathered and compared. Every wait goes through QTest::qWaitFor, which keeps handling this
 * process's events while it polls, so an endpoint living here can answer. A GdbusMonitor is synced
 * before its Signals are read, since Sync sets how many lines Signals skips.
 */
#include "bus_clients.h"

#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QTest>

namespace {

constexpr int kTimeoutMs = 20000;

} // namespace

ClientRun RunClient(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    // A client still running after 20 seconds is killed and reported as the default ClientRun:
    // exit code -1 and no output.
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, kTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    // A crashed client also gives -1, so only a normal exit with code 0 counts as success for
    // GdbusRequest.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput().toStdString(), process.readAllStandardError().toStdString()};
}

ClientRun GdbusCall(const std::string& busName, const QString& path, const QString& method,
                    const QStringList& args)
{
    return RunClient(QStringLiteral("gdbus"), QStringList{"call", "--session", "--dest", QString::fromStdString(busName),
                                                          "--object-path", path, "--method",
                                                          "dde.Conversation." + method} +
                                                  args);
}

std::string GdbusRequest(const std::string& busName, const QString& path)
{
    const ClientRun run = GdbusCall(busName, path, QStringLiteral("Request"), {"VOK_SERVER", "1"});
    // On failure the error text is returned instead, so a failing comparison shows gdbus's
    // message.
    return run.exitCode == 0 ? run.out : run.err;
}

QDBusMessage CallFromHere(const QDBusMessage& call)
{
    const QString name = QStringLiteral("dde-test-client");
    // The connection object is scoped so that it is gone before disconnectFromBus drops the named
    // connection; each call then opens a fresh one under the same name.
    QDBusMessage reply;
    {
        QDBusConnection client = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
        QDBusPendingCall pending = client.asyncCall(call, kTimeoutMs);
        // A call unanswered in time leaves reply default-constructed, an invalid message that is
        // neither a reply nor an error.
        if (QTest::qWaitFor([&] { return pending.isFinished(); }, kTimeoutMs))
            reply = pending.reply();
    }
    QDBusConnection::disconnectFromBus(name);
    return reply;
}

GdbusMonitor::GdbusMonitor(const std::string& busName)
{
    process_.start(QStringLiteral("gdbus"), {"monitor", "--session", "--dest", QString::fromStdString(busName),
                                             "--object-path", "/VOK_DATA"});
}

GdbusMonitor::~GdbusMonitor()
{
    process_.kill();
    process_.waitForFinished();
}

bool GdbusMonitor::Sync(const std::function<void(const std::string&)>& publish)
{
    bool through = false;
    // At most 400 probes (20000 / 50), each given 50 ms, until any /VOK_DATA line has been read.
    for (int i = 0; i < kTimeoutMs / 50 && !through; ++i) {
        publish("sync");
        through = QTest::qWaitFor([&] { return !AllSignals().isEmpty(); }, 50);
    }
    // Probes still on their way arrive before this one.
    publish("synced");
    // Waiting until "synced" is the last line makes sure every earlier probe is among the lines
    // before synced_ is taken.
    if (!through || !WaitForLast(AdviseLine("synced")))
        return false;
    synced_ = AllSignals().size();
    return true;
}

QStringList GdbusMonitor::AllSignals()
{
    // Lines are kept across calls because a line read from the process cannot be read again;
    // chopped(1) drops the newline.
    while (process_.canReadLine())
        lines_ << QString::fromUtf8(process_.readLine()).chopped(1);
    QStringList found;
    for (const QString& line : lines_)
        if (line.startsWith(QLatin1String("/VOK_DATA: ")))
            found << line;
    return found;
}

QStringList GdbusMonitor::Signals() { return AllSignals().mid(synced_); }

bool GdbusMonitor::WaitForLast(const QString& line)
{
    return QTest::qWaitFor(
        [&] {
            const QStringList seen = AllSignals();
            return !seen.isEmpty() && seen.last() == line;
        },
        kTimeoutMs);
}

QString AdviseLine(const std::string& value)
{
    return "/VOK_DATA: dde.Conversation.Advise ('VOK_SERVER', uint32 1, b'" + QString::fromLatin1(value) +
           "\\r\\n')";
}
