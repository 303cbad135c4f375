#include "command_runner.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>

namespace {

constexpr auto kWhileChildRuns = QEventLoop::ExcludeUserInputEvents;

// Kills the child and its process group and reaps it, if it still runs, on
// every way out of RunCaptured. The group is signalled only while its leader
// is unreaped, so its number cannot belong to anyone else yet.
class ChildStopper {
public:
    explicit ChildStopper(QProcess& process) : process_(process) {}
    ChildStopper(const ChildStopper&) = delete;
    ChildStopper& operator=(const ChildStopper&) = delete;
    ~ChildStopper() { Stop(); }

    // True when the child had to be stopped.
    bool Stop()
    {
        if (process_.state() == QProcess::NotRunning)
            return false;
        const auto pid = static_cast<pid_t>(process_.processId());
        if (pid > 0)
            ::kill(-pid, SIGKILL);
        process_.kill();
        process_.waitForFinished(-1);
        return true;
    }

private:
    QProcess& process_;
};

TextList LinesOf(const QByteArray& bytes)
{
    return SplitLines(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

} // namespace

bool RunCaptured(const QString& program, const QStringList& arguments,
                 TextList& output, TextList& errors, int timeoutMs)
{
    // Resolved here so that a bare name never falls back to the current
    // directory.
    const QString executable = QStandardPaths::findExecutable(program);
    if (executable.isEmpty())
        return false;

    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    // Its own process group, so that a stop reaches whatever it started.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    ChildStopper stopper(process);

    process.start(executable, arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(-1))
        return false;

    QEventLoop loop;
    bool ended = false;
    QObject::connect(&process, &QProcess::finished, &loop, [&] {
        ended = true;
        loop.quit();
    });
    QTimer bound;
    bound.setSingleShot(true);
    bound.setTimerType(Qt::PreciseTimer);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    bound.start(timeoutMs > 0 ? timeoutMs : 0);
    // The loop also ends early when the application quits; the child is then
    // stopped like one that ran out of time.
    if (process.state() != QProcess::NotRunning)
        loop.exec(kWhileChildRuns);

    if (!ended && stopper.Stop()) {
        output.clear();
        errors.clear();
        return true;
    }
    output = LinesOf(process.readAllStandardOutput());
    errors = LinesOf(process.readAllStandardError());
    return true;
}

void WaitPumping(int ms, QEventLoop::ProcessEventsFlags flags)
{
    QCoreApplication::processEvents(flags);
    if (ms <= 0)
        return;
    const QDeadlineTimer deadline(ms, Qt::PreciseTimer);
    // Wakes the sleeping event loop at the deadline. A timer that fires a
    // little early, or inside a nested loop, is simply started again.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    while (!deadline.hasExpired()) {
        if (!wake.isActive()) {
            const qint64 remainingNs = deadline.remainingTimeNSecs();
            wake.start(static_cast<int>(std::max<qint64>(1, (remainingNs + 999'999) / 1'000'000)));
        }
        QCoreApplication::processEvents(flags | QEventLoop::WaitForMoreEvents);
    }
}
