#include "command_runner.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "pidfd_open.h"
#include "qt_pump_flags.h"

extern char** environ;

// posix_spawn rather than QProcess: the arguments go out as the exact bytes
// given, the child's group is set before it runs, standard input can be
// written before the start, and a program that cannot be executed is
// reported by posix_spawn itself, without the descriptor QProcess 6.4 leaves
// behind in that case.

namespace {

constexpr int kCancelCheckMs = 50;
// Without a pidfd the child's end is looked for this often.
constexpr int kExitPollMs = 10;
constexpr std::size_t kReadChunk = 64 * 1024;

// A descriptor closed on every way out.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { Close(); }

    int get() const { return fd_; }
    void Reset(int fd)
    {
        Close();
        fd_ = fd;
    }
    void Close()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

struct Pipe {
    Fd read;
    Fd write;
    bool Open()
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return false;
        read.Reset(fds[0]);
        write.Reset(fds[1]);
        return true;
    }
};

bool SetNonBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// Fills the pipe before the child exists, so that nothing can block and no
// SIGPIPE can come; false when it does not fit.
bool Prefill(Pipe& pipe, const std::string& input)
{
    if (!SetNonBlocking(pipe.write.get()))
        return false;
    std::size_t done = 0;
    while (done < input.size()) {
        const ssize_t n = ::write(pipe.write.get(), input.data() + done, input.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    pipe.write.Close();
    return true;
}

// The child: killed with its process group and reaped on every way out. The
// group is signalled only while its leader is unreaped, so its number cannot
// belong to anyone else yet.
class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { Stop(); }

    void Started(pid_t pid) { pid_ = pid; }
    pid_t pid() const { return pid_; }

    void Stop()
    {
        if (pid_ <= 0)
            return;
        ::kill(-pid_, SIGKILL);
        ::kill(pid_, SIGKILL);
        Reap();
    }

    // Waits for the (ended or killed) child; gives its wait status.
    int Reap()
    {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_ = -1;
};

// Reads one pipe as it fills, up to a limit.
class Drain {
public:
    Drain(int fd, std::int64_t limit) : fd_(fd), limit_(limit) {}

    // Reads what is there now. False at the end of the pipe.
    bool ReadAvailable()
    {
        char chunk[kReadChunk];
        for (;;) {
            const ssize_t n = ::read(fd_, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return errno == EAGAIN || errno == EWOULDBLOCK;
            if (n == 0)
                return false;
            total_ += n;
            const std::int64_t room = std::max<std::int64_t>(0, limit_ - static_cast<std::int64_t>(bytes_.size()));
            bytes_.append(chunk, static_cast<std::size_t>(std::min<std::int64_t>(n, room)));
            if (total_ > limit_ && stopAtLimit_)
                return true;
        }
    }

    void StopAtLimit() { stopAtLimit_ = true; }
    bool OverLimit() const { return total_ > limit_; }
    std::int64_t total() const { return total_; }
    const std::string& bytes() const { return bytes_; }

private:
    int fd_;
    std::int64_t limit_;
    std::int64_t total_ = 0;
    bool stopAtLimit_ = false;
    std::string bytes_;
};

// glibc 2.36's <sys/pidfd.h> lacks C linkage for C++, hence the syscall.
int SystemPidfdOpen(pid_t pid)
{
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

PidfdOpenFunction pidfdOpen = SystemPidfdOpen;

// Whether the child has ended, leaving it to be reaped.
bool HasEnded(pid_t pid)
{
    siginfo_t info{};
    for (;;) {
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0)
            return info.si_pid == pid;
        if (errno != EINTR)
            return true; // not our child any more: nothing to wait for
    }
}

// Absolute PATH entries only: an empty or relative one would mean the
// current folder, where anyone may have put a "curl".
QString FindProgram(const std::string& program)
{
    if (program.empty())
        return {};
    auto runnable = [](const std::string& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
    };
    if (program.front() == '/')
        return runnable(program) ? QFile::decodeName(QByteArray::fromStdString(program)) : QString();
    if (program.find('/') != std::string::npos)
        return {};
    const char* path = std::getenv("PATH");
    const std::string_view entries = path != nullptr ? path : "";
    std::size_t start = 0;
    while (start <= entries.size()) {
        std::size_t end = entries.find(':', start);
        if (end == std::string_view::npos)
            end = entries.size();
        const std::string_view folder = entries.substr(start, end - start);
        start = end + 1;
        if (folder.empty() || folder.front() != '/')
            continue;
        std::string candidate(folder);
        if (candidate.back() != '/')
            candidate += '/';
        candidate += program;
        if (runnable(candidate))
            return QFile::decodeName(QByteArray::fromStdString(candidate));
    }
    return {};
}

bool Cancelled(const std::atomic<bool>* cancel)
{
    return cancel != nullptr && cancel->load();
}

// Spawns with stdin, stdout and stderr set; false when the program could
// not be executed.
bool Spawn(const QString& executable, const std::vector<std::string>& arguments, int stdinFd, int stdoutFd,
           int stderrFd, Child& child)
{
    std::vector<std::string> bytes;
    bytes.reserve(arguments.size() + 1);
    bytes.push_back(QFile::encodeName(executable).toStdString());
    bytes.insert(bytes.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (::posix_spawn_file_actions_init(&actions) != 0)
        return false;
    if (::posix_spawnattr_init(&attributes) != 0) {
        ::posix_spawn_file_actions_destroy(&actions);
        return false;
    }
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigset_t none;
    sigemptyset(&none);
    // Its own process group, so that a stop reaches whatever it started; and
    // the signals a child normally expects, whatever this program changed.
    const bool prepared =
        ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF |
                                                    POSIX_SPAWN_SETSIGMASK) == 0 &&
        ::posix_spawnattr_setpgroup(&attributes, 0) == 0 &&
        ::posix_spawnattr_setsigdefault(&attributes, &defaults) == 0 &&
        ::posix_spawnattr_setsigmask(&attributes, &none) == 0 &&
        ::posix_spawn_file_actions_adddup2(&actions, stdinFd, STDIN_FILENO) == 0 &&
        ::posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO) == 0 &&
        ::posix_spawn_file_actions_adddup2(&actions, stderrFd, STDERR_FILENO) == 0 &&
        ::posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1) == 0;
    pid_t pid = -1;
    const QByteArray path = QFile::encodeName(executable);
    const bool started =
        prepared && ::posix_spawn(&pid, path.constData(), &actions, &attributes, argv.data(), environ) == 0;
    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&actions);
    if (started)
        child.Started(pid);
    return started;
}

} // namespace

PidfdOpenFunction ReplacePidfdOpen(PidfdOpenFunction open)
{
    const PidfdOpenFunction previous = pidfdOpen;
    pidfdOpen = open != nullptr ? open : SystemPidfdOpen;
    return previous;
}

RunResult RunCaptured(const RunRequest& request, const std::atomic<bool>* cancel)
{
    RunResult result;
    // Resolved here so that a bare name never falls back to the current
    // directory.
    const QString executable = FindProgram(request.program);
    if (executable.isEmpty() || request.input.size() > kMaxRunInput || Cancelled(cancel))
        return result;

    Pipe in, out, err;
    Fd nullInput;
    if (!out.Open() || !err.Open())
        return result;
    if (request.input.empty()) {
        nullInput.Reset(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        if (nullInput.get() < 0)
            return result;
    } else if (!in.Open() || !Prefill(in, request.input)) {
        return result;
    }
    if (!SetNonBlocking(out.read.get()) || !SetNonBlocking(err.read.get()))
        return result;

    Child child;
    const int stdinFd = request.input.empty() ? nullInput.get() : in.read.get();
    if (!Spawn(executable, request.arguments, stdinFd, out.write.get(), err.write.get(), child))
        return result;
    // Only the child holds the write ends now, so the reads end with it.
    in.read.Close();
    nullInput.Close();
    out.write.Close();
    err.write.Close();

    // Without a pidfd (an old kernel, a seccomp filter) the end is polled for.
    Fd exitFd(pidfdOpen(child.pid()));

    Drain output(out.read.get(), std::max<std::int64_t>(0, request.outputLimit));
    output.StopAtLimit();
    Drain errors(err.read.get(), kMaxRunErrors);

    QEventLoop loop;
    bool ended = false;
    RunOutcome stopped = RunOutcome::Cancelled; // when the loop ends otherwise
    auto stop = [&](RunOutcome why) {
        stopped = why;
        loop.quit();
    };

    QSocketNotifier outNotifier(out.read.get(), QSocketNotifier::Read);
    QSocketNotifier errNotifier(err.read.get(), QSocketNotifier::Read);
    auto childEnded = [&] {
        ended = true;
        loop.quit();
    };
    std::optional<QSocketNotifier> exitNotifier;
    QTimer exitPoll;
    if (exitFd.get() >= 0) {
        exitNotifier.emplace(exitFd.get(), QSocketNotifier::Read);
        QObject::connect(&*exitNotifier, &QSocketNotifier::activated, &loop, [&] {
            exitNotifier->setEnabled(false);
            childEnded();
        });
    } else {
        QObject::connect(&exitPoll, &QTimer::timeout, &loop, [&] {
            if (HasEnded(child.pid())) {
                exitPoll.stop();
                childEnded();
            }
        });
        exitPoll.start(kExitPollMs);
    }
    QObject::connect(&outNotifier, &QSocketNotifier::activated, &loop, [&] {
        if (!output.ReadAvailable())
            outNotifier.setEnabled(false);
        if (output.OverLimit())
            stop(RunOutcome::TooLarge);
    });
    QObject::connect(&errNotifier, &QSocketNotifier::activated, &loop, [&] {
        if (!errors.ReadAvailable())
            errNotifier.setEnabled(false);
    });

    QTimer bound;
    bound.setSingleShot(true);
    bound.setTimerType(Qt::PreciseTimer);
    QObject::connect(&bound, &QTimer::timeout, &loop, [&] { stop(RunOutcome::TimedOut); });
    bound.start(std::max(request.timeoutMs, 0));

    QTimer cancelCheck;
    if (cancel != nullptr) {
        QObject::connect(&cancelCheck, &QTimer::timeout, &loop, [&] {
            if (Cancelled(cancel))
                stop(RunOutcome::Cancelled);
        });
        cancelCheck.start(kCancelCheckMs);
    }

    // The loop also ends early when the application quits; the child is then
    // stopped like a cancelled one.
    loop.exec(QtEventFlags(request.events));

    if (ended) {
        // What it wrote before it ended is in the pipes now.
        output.ReadAvailable();
        errors.ReadAvailable();
        if (output.OverLimit()) {
            ended = false;
            stopped = RunOutcome::TooLarge;
        }
    }
    result.outputBytes = output.total();
    if (!ended) {
        child.Stop();
        result.outcome = stopped;
        return result;
    }
    const int status = child.Reap();
    if (WIFSIGNALED(status)) {
        result.outcome = RunOutcome::Crashed;
        result.exitCode = WTERMSIG(status);
    } else {
        result.outcome = RunOutcome::Exited;
        result.exitCode = WEXITSTATUS(status);
    }
    result.output = SplitLines(output.bytes());
    result.errors = SplitLines(errors.bytes());
    return result;
}
