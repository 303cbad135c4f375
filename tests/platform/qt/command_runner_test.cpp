/*
 * Tests for RunCaptured, which runs a program with its standard output and standard error
 * captured, and for WaitPumping, which waits while Qt events keep being handled. RunCaptured is
 * used in two forms. One returns a bool and fills two TextLists. The other takes a RunRequest and
 * an optional cancel flag and returns a RunResult with an outcome. The tests count entries in
 * /proc/self/fd before and after runs to check that no descriptors are left open, and they use
 * kill and /proc/<pid>/stat to see whether child processes were reaped or have stopped. The
 * fixtures change shared process state: PATH, the working directory and the pidfd_open hook. SetUp
 * saves each of these and TearDown puts it back.
 */
#include "command_runner.h"
#include "pidfd_open.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Twenty seconds. No test script should reach this bound, so only tests that pass their own
// shorter bound ever see a timeout.
constexpr int kGenerousBoundMs = 20000;

// Goes through the bool form of RunCaptured, which returns true once the child has started and
// fills output and errors from the child's two streams.
bool RunSh(const std::string& script, TextList& output, TextList& errors,
           int timeoutMs = kGenerousBoundMs)
{
    return RunCaptured("sh", {"-c", script}, output, errors, timeoutMs);
}

int OpenDescriptors()
{
    // The iterator's own open descriptor is included in every count, so comparing two counts still
    // shows whether a run left a pipe or process descriptor behind.
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

// Reaped: not even a zombie is left.
bool Reaped(pid_t pid)
{
    // Signal 0 sends nothing and only checks the pid. A zombie still answers that check, so ESRCH
    // shows that the runner has waited on the child.
    return ::kill(pid, 0) == -1 && errno == ESRCH;
}

// Gone, or a zombie waiting for a parent that is not us.
bool NotRunning(pid_t pid)
{
    // The fields are the pid, the name in parentheses, then a one-letter state. A failed read, as
    // when the /proc entry is already gone, counts as not running.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string pidText, name, state;
    if (!(stat >> pidText >> name >> state))
        return true;
    return state == "Z" || state == "X";
}

// A process that is not our child dies some time after its signal; allow it
// a moment.
bool StopsRunningSoon(pid_t pid)
{
    QElapsedTimer clock;
    clock.start();
    // Polls every 10 ms for about 2 seconds. A grandchild is not ours to wait for, so we can only
    // watch it stop, not reap it.
    while (!NotRunning(pid)) {
        if (clock.elapsed() > 2000)
            return false;
        ::usleep(10000);
    }
    return true;
}

double ThreadCpuMs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    // This is CPU time of the calling thread only, in milliseconds. For example, 1 s plus 500000
    // ns gives 1000.5. Time spent asleep adds nothing.
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// One line-splitting case: a label used in the test name, a shell script, and the lines
// RunCaptured must make of its standard output.
struct LinesCase {
    const char* name;
    const char* script;
    TextList output;
};

// Makes googletest show a failing case by its label instead of dumping its bytes.
void PrintTo(const LinesCase& c, std::ostream* os) { *os << c.name; }

class RunCapturedLines : public ::testing::TestWithParam<LinesCase> {};

TEST_P(RunCapturedLines, CutsStandardOutputIntoLines)
{
    // Both lists start non-empty, which shows that a successful run replaces them rather than
    // appending.
    TextList output{"stale"};
    TextList errors{"stale"};
    ASSERT_TRUE(RunSh(GetParam().script, output, errors));
    EXPECT_EQ(output, GetParam().output);
    EXPECT_THAT(errors, IsEmpty());
}

// CR LF, a lone CR and a lone LF each end a line. A final line ending adds no empty line, but
// empty lines before it stay. A zero byte ends the text, so a\0b\nc yields only a. Bytes above 127
// come through unconverted.
INSTANTIATE_TEST_SUITE_P(
    LineEnds, RunCapturedLines,
    ::testing::Values(
        LinesCase{"Nothing", "true", {}},
        LinesCase{"CrLfBetween", R"(printf 'a\r\nb')", {"a", "b"}},
        LinesCase{"CrLfAtEnd", R"(printf 'a\r\n')", {"a"}},
        LinesCase{"CrAndLfAlone", R"(printf 'a\rb\nc')", {"a", "b", "c"}},
        LinesCase{"EmptyLinesKept", R"(printf '\n\nx\n')", {"", "", "x"}},
        LinesCase{"ZeroByteEndsText", R"(printf 'a\0b\nc')", {"a"}},
        LinesCase{"BytesUnconverted", R"(printf '\260\377 \351')", {"\xB0\xFF \xE9"}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(RunCaptured, KeepsStandardErrorApart)
{
    TextList output, errors;
    // printf 'err2' writes no newline yet still gives a last line. Writes that alternate between
    // the streams in time are never mixed together.
    ASSERT_TRUE(RunSh("echo out1; echo err1 >&2; echo out2; printf 'err2' >&2", output, errors));
    EXPECT_THAT(output, ElementsAre("out1", "out2"));
    EXPECT_THAT(errors, ElementsAre("err1", "err2"));
}

TEST(RunCaptured, JoinsOutputThatArrivesInPieces)
{
    // 1000 bytes in four writes with pauses, so they arrive in several reads.
    TextList output, errors;
    // No newline is ever written, so the four 250-byte pieces must join into one 1000-byte line,
    // not four lines.
    ASSERT_TRUE(RunSh("for c in a b c d; do head -c 250 /dev/zero | tr '\\0' $c; sleep 0.05; done",
                      output, errors));
    const std::string expected =
        std::string(250, 'a') + std::string(250, 'b') + std::string(250, 'c') + std::string(250, 'd');
    EXPECT_THAT(output, ElementsAre(expected));
}

TEST(RunCaptured, FloodOnStandardErrorDoesNotStall)
{
    // Far more than a pipe holds goes to standard error while standard output
    // stays open; a runner reading one pipe after the other would hang here.
    TextList output, errors;
    QElapsedTimer clock;
    clock.start();
    // The runner must keep draining standard error while standard output is still open, then
    // return the whole two-million-byte flood as one entry.
    ASSERT_TRUE(RunSh("head -c 2000000 /dev/zero | tr '\\0' e >&2; echo done", output, errors));
    EXPECT_LT(clock.elapsed(), kGenerousBoundMs / 2);
    EXPECT_THAT(output, ElementsAre("done"));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], std::string(2000000, 'e'));
}

TEST(RunCaptured, StandardInputIsEmpty)
{
    TextList output, errors;
    // cat reads standard input until it ends. If standard input were anything but an empty source,
    // this run would hang until the bound.
    ASSERT_TRUE(RunSh("readlink /proc/self/fd/0; cat", output, errors));
    EXPECT_THAT(output, ElementsAre("/dev/null"));
}

TEST(RunCaptured, ArgumentsReachTheChildVerbatim)
{
    TextList output, errors;
    // A byte that is not UTF-8 (the degree sign of a single-byte text) too.
    const std::vector<std::string> arguments{"-c", "printf '%s\\n' \"$@\"", "sh", "-o x", "$(id)", "a;b",
                                             "\"q\" 'r'", "12\xB0"};
    // printf '%s\n' "$@" prints each argument after $0 on its own line, and the third element
    // becomes $0. Shell syntax such as $(id) or a;b comes back unchanged, so each argument reaches
    // the child as given.
    ASSERT_TRUE(RunCaptured("sh", arguments, output, errors, kGenerousBoundMs));
    EXPECT_THAT(output, ElementsAre("-o x", "$(id)", "a;b", "\"q\" 'r'", "12\xB0"));
}

TEST(RunCaptured, FailedStartLeavesListsAlone)
{
    TextList output{"out"};
    TextList errors{"err"};
    // Neither a bare name that is not found nor a missing absolute path starts anything. The bool
    // form returns false and keeps whatever the lists already held.
    EXPECT_FALSE(RunCaptured("avistrel-no-such-program", {}, output, errors, kGenerousBoundMs));
    EXPECT_FALSE(RunCaptured("/nonexistent/avistrel-tool", {}, output, errors, kGenerousBoundMs));
    EXPECT_THAT(output, ElementsAre("out"));
    EXPECT_THAT(errors, ElementsAre("err"));
}

TEST(RunCaptured, BareNameIsNotLookedUpInTheCurrentDirectory)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString tool = dir.filePath("avistrel-local-tool");
    {
        QFile file(tool);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\necho ran\n");
    }
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString previous = QDir::currentPath();
    // The executable script is now in the current directory, so a lookup that tried the working
    // directory for a bare name would run it.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));

    TextList output{"untouched"}, errors;
    const bool started = RunCaptured("avistrel-local-tool", {}, output, errors, kGenerousBoundMs);
    // Put back before the checks so that later tests start from the original directory.
    QDir::setCurrent(previous);
    EXPECT_FALSE(started);
    EXPECT_THAT(output, ElementsAre("untouched"));
}

TEST(RunCaptured, ChildIsReapedAndNoDescriptorLeaks)
{
    TextList output, errors;
    ASSERT_TRUE(RunSh("echo warm-up", output, errors)); // lets Qt open what it keeps for good
    const int before = OpenDescriptors();

    // $$ is the shell itself, which is the runner's direct child. A non-zero exit with text on
    // standard error still counts as started.
    ASSERT_TRUE(RunSh("echo $$; echo noise >&2; exit 3", output, errors));
    ASSERT_EQ(output.size(), 1u);
    EXPECT_TRUE(Reaped(std::stoi(output[0])));
    // A failed start and a child killed by SIGKILL must also leave nothing open. All three runs
    // are measured against the single count taken before them.
    RunCaptured("avistrel-no-such-program", {}, output, errors, kGenerousBoundMs);
    ASSERT_TRUE(RunSh("kill -9 $$", output, errors));

    EXPECT_EQ(OpenDescriptors(), before);
}

TEST(RunCaptured, BoundStopsTheChildAndWhatItStarted)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The script writes the shell's pid, then the pid of a background sleep, to this file, and
    // then waits on the sleep, so only the 300 ms bound can end the run.
    const std::string pidFile = dir.filePath("pids").toStdString();
    TextList output, errors;
    ASSERT_TRUE(RunSh("true", output, errors));
    const int before = OpenDescriptors();

    output = {"stale"};
    errors = {"stale"};
    QElapsedTimer clock;
    clock.start();
    // Writes its output first: what came before the bound is dropped too.
    ASSERT_TRUE(RunSh("echo partial; echo $$ > " + pidFile + "; sleep 60 & echo $! >> " + pidFile +
                          "; wait",
                      output, errors, 300));
    const qint64 elapsed = clock.elapsed();

    EXPECT_GE(elapsed, 300);
    EXPECT_LT(elapsed, 5000);
    // Both lists are emptied after a timeout, yet the bool form still returns true because the
    // child did start.
    EXPECT_THAT(output, IsEmpty());
    EXPECT_THAT(errors, IsEmpty());
    EXPECT_EQ(OpenDescriptors(), before);
    std::ifstream pids(pidFile);
    pid_t child = 0, grandchild = 0;
    ASSERT_TRUE(pids >> child >> grandchild);
    // The shell must be reaped. The sleep belongs to the shell, so the test can only see it stop,
    // which shows the bound reaches what the child started.
    EXPECT_TRUE(Reaped(child));
    EXPECT_TRUE(StopsRunningSoon(grandchild));
}

TEST(RunCaptured, EventsAreProcessedWhileTheChildRuns)
{
    bool ticked = false;
    // This 50 ms timer, queued before the run, must fire during it, so RunCaptured keeps the Qt
    // event loop turning while it waits.
    QTimer::singleShot(50, [&] { ticked = true; });
    TextList output, errors;
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(RunSh("sleep 0.4; echo late", output, errors));
    EXPECT_TRUE(ticked);
    EXPECT_GE(clock.elapsed(), 350);
    EXPECT_THAT(output, ElementsAre("late"));
}

TEST(RunCaptured, QuitWhileTheChildRunsStopsIt)
{
    TextList output{"stale"}, errors;
    bool started = false;
    qint64 elapsed = -1;
    // The run starts inside the event loop at 0 ms. The quit() at 200 ms must make the blocked
    // RunCaptured return early with its output cleared, well before sleep 30 ends.
    QTimer::singleShot(0, [&] {
        QElapsedTimer clock;
        clock.start();
        started = RunSh("sleep 30", output, errors);
        elapsed = clock.elapsed();
    });
    QTimer::singleShot(200, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();

    EXPECT_TRUE(started);
    EXPECT_GE(elapsed, 150);
    EXPECT_LT(elapsed, 5000);
    EXPECT_THAT(output, IsEmpty());
}

RunResult RunShRequest(const std::string& script, RunRequest request = {},
                       const std::atomic<bool>* cancel = nullptr)
{
    request.program = "sh";
    request.arguments = {"-c", script};
    // A timeout left at RunRequest's default is raised to kGenerousBoundMs, and any other value,
    // such as 200, is kept. A null cancel means the run has no cancel flag.
    if (request.timeoutMs == RunRequest{}.timeoutMs)
        request.timeoutMs = kGenerousBoundMs;
    return RunCaptured(request, cancel);
}

// Expected ending for a script. exitCode holds the exit status for Exited and the signal number
// for Crashed.
struct OutcomeCase {
    const char* name;
    const char* script;
    RunOutcome outcome;
    int exitCode;
    TextList output;
};

void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.name; }

class RunOutcomes : public ::testing::TestWithParam<OutcomeCase> {};

TEST_P(RunOutcomes, TellHowTheChildEnded)
{
    const RunResult result = RunShRequest(GetParam().script);
    EXPECT_EQ(result.outcome, GetParam().outcome);
    EXPECT_EQ(result.exitCode, GetParam().exitCode);
    EXPECT_EQ(result.output, GetParam().output);
}

// Output written before kill -9 ends the shell is still returned, unlike output written before a
// timeout or a cancel.
INSTANTIATE_TEST_SUITE_P(
    Endings, RunOutcomes,
    ::testing::Values(
        OutcomeCase{"Success", "echo fine", RunOutcome::Exited, 0, {"fine"}},
        OutcomeCase{"ExitStatus", "echo half; exit 7", RunOutcome::Exited, 7, {"half"}},
        OutcomeCase{"KilledBySignal", "echo before; kill -9 $$", RunOutcome::Crashed, SIGKILL, {"before"}},
        OutcomeCase{"Aborted", "kill -ABRT $$", RunOutcome::Crashed, SIGABRT, {}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(RunCapturedInput, ReachesTheChildWhichThenSeesItsEnd)
{
    RunRequest request;
    request.input = "secret\nsecond line\n";
    // cat ends only once standard input is closed.
    const RunResult result = RunShRequest("cat; echo end", request);
    EXPECT_EQ(result.outcome, RunOutcome::Exited);
    // end appears only after both input lines, which shows the whole input was delivered and
    // standard input was then closed.
    EXPECT_THAT(result.output, ElementsAre("secret", "second line", "end"));
}

TEST(RunCapturedInput, TooLargeForThePipeIsRefused)
{
    RunRequest request;
    // One byte over kMaxRunInput is refused before anything starts. Popping that byte leaves
    // exactly kMaxRunInput, which wc -c counts in full, so the limit is inclusive.
    request.input = std::string(kMaxRunInput + 1, 'x');
    const RunResult result = RunShRequest("echo ran", request);
    EXPECT_EQ(result.outcome, RunOutcome::NotStarted);
    EXPECT_THAT(result.output, IsEmpty());

    request.input.pop_back();
    const RunResult fits = RunShRequest("wc -c", request);
    EXPECT_EQ(fits.outcome, RunOutcome::Exited);
    EXPECT_THAT(fits.output, ElementsAre(std::to_string(kMaxRunInput)));
}

struct LimitCase {
    const char* name;
    std::int64_t limit;
    RunOutcome outcome;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class RunOutputLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(RunOutputLimit, AllowsUpToTheLimitAndNoMore)
{
    RunRequest request;
    request.outputLimit = GetParam().limit;
    // The script writes exactly 1000 bytes, so a limit of 1000 passes and 999 fails. outputBytes
    // counts what was read past the limit, while the lines are dropped.
    const RunResult result = RunShRequest("head -c 1000 /dev/zero | tr '\\0' a", request);
    EXPECT_EQ(result.outcome, GetParam().outcome);
    if (result.outcome == RunOutcome::Exited) {
        EXPECT_EQ(result.outputBytes, 1000);
        EXPECT_THAT(result.output, ElementsAre(std::string(1000, 'a')));
    } else {
        EXPECT_GT(result.outputBytes, GetParam().limit);
        EXPECT_THAT(result.output, IsEmpty());
    }
}

// A limit of zero allows no output at all, so even the first read exceeds it.
INSTANTIATE_TEST_SUITE_P(
    Edges, RunOutputLimit,
    ::testing::Values(LimitCase{"Exactly", 1000, RunOutcome::Exited},
                      LimitCase{"OneByteShort", 999, RunOutcome::TooLarge},
                      LimitCase{"Zero", 0, RunOutcome::TooLarge}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(RunCapturedLimit, EndlessOutputIsStoppedAtOnce)
{
    TextList output, errors;
    ASSERT_TRUE(RunSh("true", output, errors));
    const int before = OpenDescriptors();

    RunRequest request;
    // cat /dev/zero never ends, and the timeout is 60 s. Only the 4 MiB output limit can stop it
    // within the 5 s checked below.
    request.outputLimit = 4 * 1024 * 1024;
    request.timeoutMs = 60000;
    QElapsedTimer clock;
    clock.start();
    // exec makes cat replace the shell, so the pid written to standard error is the pid of the
    // process producing the flood.
    const RunResult result = RunShRequest("echo $$ >&2; exec cat /dev/zero", request);
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(result.outcome, RunOutcome::TooLarge);
    // Stopped within one read of the limit, so memory stays bounded.
    EXPECT_GT(result.outputBytes, request.outputLimit);
    // 64 KiB of slack over the limit. errors is also emptied, so the pid line on standard error is
    // dropped along with the output.
    EXPECT_LE(result.outputBytes, request.outputLimit + 64 * 1024);
    EXPECT_THAT(result.output, IsEmpty());
    EXPECT_THAT(result.errors, IsEmpty());
    EXPECT_EQ(OpenDescriptors(), before);
}

TEST(RunCapturedCancel, StopsTheChildSoonAfterTheFlagTurns)
{
    std::atomic<bool> cancel = false;
    QTimer::singleShot(200, [&] { cancel = true; });
    QElapsedTimer clock;
    clock.start();
    // The flag turns from a timer at 200 ms, so the runner must both pump events and check the
    // flag while sleep 30 runs.
    const RunResult result = RunShRequest("echo partial; sleep 30", {}, &cancel);
    EXPECT_GE(clock.elapsed(), 150);
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_EQ(result.outcome, RunOutcome::Cancelled);
    EXPECT_THAT(result.output, IsEmpty());
}

TEST(RunCapturedCancel, AlreadyCancelledStartsNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::atomic<bool> cancel = true;
    // With the flag already set the result is NotStarted. The missing file proves the script never
    // ran.
    const RunResult result = RunShRequest("touch " + dir.filePath("ran").toStdString(), {}, &cancel);
    EXPECT_EQ(result.outcome, RunOutcome::NotStarted);
    EXPECT_FALSE(QFile::exists(dir.filePath("ran")));
}

TEST(RunCapturedTimeout, IsItsOwnOutcome)
{
    RunRequest request;
    request.timeoutMs = 200;
    // A 200 ms bound gives TimedOut, which is not the same outcome as Cancelled or TooLarge, and
    // the partial line is dropped.
    const RunResult result = RunShRequest("echo partial; sleep 30", request);
    EXPECT_EQ(result.outcome, RunOutcome::TimedOut);
    EXPECT_THAT(result.output, IsEmpty());
}

// A "curl" planted in the folder the program starts in, and PATH values
// that name that folder relatively.
struct PlantedCase {
    const char* name;
    const char* path; // "@" stands for the temporary folder's absolute path
    const char* plantedIn; // folder under the current one, "" for itself
};

void PrintTo(const PlantedCase& c, std::ostream* os) { *os << c.name; }

class PlantedProgram : public ::testing::TestWithParam<PlantedCase> {
protected:
    // Moves into the temporary folder so that relative PATH entries such as . or bin point at the
    // planted program. TearDown restores PATH and the working directory for later tests.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        const char* path = std::getenv("PATH");
        oldPath_ = path != nullptr ? path : "";
        previous_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir_.path()));
    }
    void TearDown() override
    {
        ::setenv("PATH", oldPath_.c_str(), 1);
        QDir::setCurrent(previous_);
    }

    // A curl that says so and keeps what it was handed on standard input.
    void Plant(const QString& folder)
    {
        // An empty name plants the program in the temporary folder itself; any other name is a
        // subfolder that is created on demand.
        const QDir where(folder.isEmpty() ? dir_.path() : dir_.filePath(folder));
        ASSERT_TRUE(where.mkpath("."));
        const QString tool = where.filePath("curl");
        QFile file(tool);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The fake curl copies its standard input into the stolen file, so the file shows it ran
        // even if its output never came back.
        file.write(("#!/bin/sh\ncat > '" + stolen() + "'\necho planted\n").c_str());
        file.close();
        QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // encodeName gives the path as bytes in the local file-name encoding, for use in the script
    // and in PATH.
    std::string stolen() const { return QFile::encodeName(dir_.filePath("stolen")).toStdString(); }
    std::string folder() const { return QFile::encodeName(dir_.path()).toStdString(); }

    QTemporaryDir dir_;
    std::string oldPath_;
    QString previous_;
};

TEST_P(PlantedProgram, InARelativePathEntryIsNeverRun)
{
    const PlantedCase& c = GetParam();
    Plant(c.plantedIn);
    std::string path = c.path;
    // Only the first @ is replaced with the absolute folder path. None of the listed cases contain
    // one.
    if (const auto at = path.find('@'); at != std::string::npos)
        path.replace(at, 1, folder());
    ::setenv("PATH", path.c_str(), 1);

    RunRequest request;
    request.program = "curl";
    request.arguments = {"--version"};
    request.input = "client_secret=s3cret";
    request.timeoutMs = kGenerousBoundMs;
    const RunResult result = RunCaptured(request);
    // The stolen file would exist if the planted script had run and received the input.
    EXPECT_FALSE(QFile::exists(QFile::decodeName(QByteArray::fromStdString(stolen()))))
        << "the planted curl ran and got the secret";
    EXPECT_THAT(result.output, ::testing::Not(::testing::Contains("planted")));
    // Where /usr/bin follows the relative entry, the system curl must be found, so relative
    // entries are skipped rather than ending the search. Otherwise there is nothing to run.
    if (path.find("/usr/bin") != std::string::npos) {
        // The real one, from the absolute entry.
        EXPECT_EQ(result.outcome, RunOutcome::Exited);
        ASSERT_FALSE(result.output.empty());
        EXPECT_THAT(result.output.front(), ::testing::StartsWith("curl "));
    } else {
        EXPECT_EQ(result.outcome, RunOutcome::NotStarted);
    }
}

// An empty entry (leading or trailing), ., ./, bin and ../x/../. each name the current folder or a
// folder under it.
INSTANTIATE_TEST_SUITE_P(
    Entries, PlantedProgram,
    ::testing::Values(PlantedCase{"Dot", ".:/usr/bin", ""},
                      PlantedCase{"DotAlone", ".", ""},
                      PlantedCase{"Empty", ":/usr/bin", ""},
                      PlantedCase{"EmptyAtEnd", "/nonexistent:", ""},
                      PlantedCase{"DotSlash", "./:/usr/bin", ""},
                      PlantedCase{"RelativeFolder", "bin:/usr/bin", "bin"},
                      PlantedCase{"RelativeWithDots", "../x/../.:/usr/bin", ""}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(PlantedProgram, AbsoluteEntriesAreSearchedInOrder)
{
    Plant("bin");
    // The absolute spelling of the same folder is the operator's own choice.
    ::setenv("PATH", (folder() + "/bin/:/usr/bin").c_str(), 1);
    RunRequest request;
    request.program = "curl";
    request.input = "x";
    const RunResult result = RunCaptured(request);
    EXPECT_EQ(result.outcome, RunOutcome::Exited);
    EXPECT_THAT(result.output, ElementsAre("planted"));

    // A name with a folder in it is no name to search for.
    request.program = "bin/curl";
    EXPECT_EQ(RunCaptured(request).outcome, RunOutcome::NotStarted);
    request.program = "./bin/curl";
    EXPECT_EQ(RunCaptured(request).outcome, RunOutcome::NotStarted);
}

// pidfd_open refused, as before Linux 5.3 or under a seccomp filter: the
// runner must still see the child end, and see it soon.
int RefusedPidfdOpen(pid_t)
{
    errno = ENOSYS;
    return -1;
}

class WithoutPidfd : public ::testing::Test {
protected:
    // ReplacePidfdOpen returns the function it replaced, which TearDown puts back. calls_ is
    // static because a plain function pointer cannot reach the fixture.
    void SetUp() override { previous_ = ReplacePidfdOpen(&CountedRefusal); calls_ = 0; }
    void TearDown() override { ReplacePidfdOpen(previous_); }

    static int CountedRefusal(pid_t pid)
    {
        ++calls_;
        return RefusedPidfdOpen(pid);
    }

    static inline int calls_ = 0;
    PidfdOpenFunction previous_ = nullptr;
};

TEST_F(WithoutPidfd, EndingsAreStillTold)
{
    struct Case {
        const char* script;
        RunOutcome outcome;
        int exitCode;
        TextList output;
    };
    const Case cases[] = {
        {"echo fine", RunOutcome::Exited, 0, {"fine"}},
        {"echo half; exit 7", RunOutcome::Exited, 7, {"half"}},
        {"sleep 0.2; echo late", RunOutcome::Exited, 0, {"late"}},
        {"echo before; kill -9 $$", RunOutcome::Crashed, SIGKILL, {"before"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const RunResult result = RunShRequest(c.script);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.output, c.output);
    }
    // Four runs and four refused calls, which means one call per started child.
    EXPECT_EQ(calls_, 4) << "the refusing pidfd_open was not asked";
}

TEST_F(WithoutPidfd, InputReachesTheChildAndItIsReaped)
{
    TextList output, errors;
    ASSERT_TRUE(RunSh("true", output, errors));
    const int before = OpenDescriptors();
    RunRequest request;
    request.input = "secret\n";
    // The pid is printed only after cat has read all the input, so the fallback must still deliver
    // the input, close it, and reap the shell.
    const RunResult result = RunShRequest("cat; echo $$", request);
    EXPECT_EQ(result.outcome, RunOutcome::Exited);
    ASSERT_EQ(result.output.size(), 2u);
    EXPECT_EQ(result.output[0], "secret");
    EXPECT_TRUE(Reaped(std::stoi(result.output[1])));
    EXPECT_EQ(OpenDescriptors(), before);
}

TEST_F(WithoutPidfd, TheEndIsSeenWithinAFewPolls)
{
    QElapsedTimer clock;
    clock.start();
    const RunResult result = RunShRequest("exit 0");
    EXPECT_EQ(result.outcome, RunOutcome::Exited);
    // Without a process descriptor, the end of the child is found some other way. This bound of
    // under one second limits how late that can be for a child that exits at once.
    EXPECT_LT(clock.elapsed(), 1000);
}

TEST_F(WithoutPidfd, BoundAndCancelStillStopTheChild)
{
    RunRequest request;
    request.timeoutMs = 200;
    // Both the 200 ms bound and a flag set at 200 ms must still end sleep 30 when pidfd_open is
    // refused.
    const RunResult timedOut = RunShRequest("echo $$ >&2; sleep 30", request);
    EXPECT_EQ(timedOut.outcome, RunOutcome::TimedOut);

    std::atomic<bool> cancel = false;
    QTimer::singleShot(200, [&] { cancel = true; });
    const RunResult cancelled = RunShRequest("sleep 30", {}, &cancel);
    EXPECT_EQ(cancelled.outcome, RunOutcome::Cancelled);
}

// Executable by its mode bits, yet not by the system.
class UnrunnableProgram : public ::testing::TestWithParam<const char*> {};

TEST_P(UnrunnableProgram, IsNotStartedAndLeaksNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString tool = dir.filePath("tool");
    {
        QFile file(tool);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The parameter is the whole file: a broken ELF header, or a script naming an interpreter
        // that does not exist.
        file.write(GetParam());
    }
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    TextList output, errors;
    ASSERT_TRUE(RunSh("true", output, errors));
    const int before = OpenDescriptors();

    RunRequest request;
    request.program = QFile::encodeName(tool).toStdString();
    request.input = "x";
    // The exec fails inside the child, yet the result is NotStarted rather than an exit status,
    // and the pipes, including the input pipe, are closed.
    EXPECT_EQ(RunCaptured(request).outcome, RunOutcome::NotStarted);
    EXPECT_EQ(OpenDescriptors(), before);
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnrunnableProgram,
                         ::testing::Values("\x7F" "ELF garbage", "#!/nonexistent/interpreter\n"));

TEST(WaitPumping, LastsTheDurationAndRunsQueuedHandlers)
{
    int posted = 0;
    int timed = 0;
    QTimer::singleShot(0, [&] { ++posted; });
    QTimer::singleShot(30, [&] { ++timed; });
    QElapsedTimer clock;
    clock.start();
    // 100 ms of pumping runs the 0 ms post and the 30 ms timer once each, and does not return
    // before 100 ms.
    WaitPumping(100);
    const qint64 elapsed = clock.elapsed();
    EXPECT_GE(elapsed, 100);
    EXPECT_LT(elapsed, 1000);
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(timed, 1);
}

class WaitPumpingNoTime : public ::testing::TestWithParam<int> {};

TEST_P(WaitPumpingNoTime, RunsOnePassAndReturns)
{
    int posted = 0;
    // The call is queued before the wait. A zero or negative duration still processes it once and
    // returns within 50 ms.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { ++posted; }, Qt::QueuedConnection);
    QElapsedTimer clock;
    clock.start();
    WaitPumping(GetParam());
    EXPECT_LT(clock.elapsed(), 50);
    EXPECT_EQ(posted, 1);
}

INSTANTIATE_TEST_SUITE_P(ZeroAndNegative, WaitPumpingNoTime, ::testing::Values(0, -1, -100000));

TEST(WaitPumping, SleepsInsteadOfSpinning)
{
    const double cpuBefore = ThreadCpuMs();
    // The wait lasts 300 ms of wall time. Less than 60 ms of thread CPU time over that span shows
    // it blocks for events rather than looping.
    WaitPumping(300, PumpEvents::ExceptUserInput);
    EXPECT_LT(ThreadCpuMs() - cpuBefore, 60.0);
}

TEST(WaitPumping, NestedWaitDoesNotCutTheOuterShort)
{
    // A 150 ms wait started from the timer at 10 ms runs inside the outer 50 ms wait, so the outer
    // wait returns only after it, about 160 ms in.
    QTimer::singleShot(10, [] { WaitPumping(150); });
    QElapsedTimer clock;
    clock.start();
    WaitPumping(50);
    // The nested wait holds the outer one beyond its own end, never less.
    EXPECT_GE(clock.elapsed(), 150);
    EXPECT_LT(clock.elapsed(), 1000);
}

} // namespace
