// The Win32 platform seams against real child processes, files and the
// thread's message queue, under wine or on Windows.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "command_runner.h"
#include "message_pump.h"
#include "settings_storage.h"
#include "start_retry.h"

namespace {

using Clock = std::chrono::steady_clock;

// Takes the full path of the running test program and cuts it at the last backslash, so
// "C:\t\tests.exe" gives "C:\t", with no separator at the end.
std::string ProgramFolder()
{
    char path[MAX_PATH];
    const DWORD size = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, size);
    return folder.substr(0, folder.find_last_of('\\'));
}

// Kept without ".exe" so that the search tests can ask for the child both with and without the
// extension.
const std::string kChildName = "avistrel_runner_child";

// The child is looked for beside the test program, by an absolute path, so no search rule takes
// part.
std::string ChildPath() { return ProgramFolder() + "\\" + kChildName + ".exe"; }

// The first argument picks what the child does ("args", "exit", "lines", "sleep" and so on below).
// The 20 s bound is far above what the quick commands need; the tests of stopping lower it
// themselves.
RunRequest ChildRequest(std::vector<std::string> arguments)
{
    RunRequest request;
    request.program = ChildPath();
    request.arguments = std::move(arguments);
    request.timeoutMs = 20000;
    return request;
}

// Two lowercase digits per byte, high half first, so "A\n" gives "410a". The "args" child is
// expected to print each argument as such a line, and comparing hex makes a blank, tab, newline or
// zero byte show plainly in a failure message.
std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (const unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

// Handles open in this process, counted by asking each possible value (wine
// answers GetProcessHandleCount with 0).
int OpenHandles()
{
    int open = 0;
    // Handle values are multiples of four, so only those are asked. The count is compared only
    // with itself before and after runs, so it needs the same range each time, not every handle in
    // the process.
    for (std::uintptr_t value = 4; value < 0x4000; value += 4) {
        DWORD flags = 0;
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags))
            ++open;
    }
    return open;
}

bool ProcessGone(DWORD id)
{
    // When no process has the id, OpenProcess fails and the process counts as gone. Otherwise it
    // gets up to 5 s to finish ending, so a child that was just killed still counts as gone.
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, id);
    if (process == nullptr)
        return true;
    const bool gone = WaitForSingleObject(process, 5000) == WAIT_OBJECT_0;
    CloseHandle(process);
    return gone;
}

// A folder of its own under the system's temporary folder, removed after.
class ScratchFolder {
public:
    // The process id keeps two test programs apart, and the counter keeps two folders of one
    // program apart. GetTempPathA ends its path with a backslash, so the name is appended
    // directly.
    ScratchFolder()
    {
        char base[MAX_PATH];
        GetTempPathA(MAX_PATH, base);
        path_ = std::string(base) + "avistrel-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                std::to_string(counter_++);
        CreateDirectoryA(path_.c_str(), nullptr);
    }
    // Only files at the top level are removed, so a test that makes a subfolder must empty and
    // remove it itself. RemoveDirectoryA then succeeds only on the empty folder.
    ~ScratchFolder()
    {
        WIN32_FIND_DATAA found;
        const HANDLE search = FindFirstFileA((path_ + "\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::string name = path_ + "\\" + found.cFileName;
                // The attribute is cleared first because a read-only file, as one test leaves it,
                // cannot be deleted.
                SetFileAttributesA(name.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(name.c_str());
            } while (FindNextFileA(search, &found));
            FindClose(search);
        }
        SetFileAttributesA(path_.c_str(), FILE_ATTRIBUTE_NORMAL);
        RemoveDirectoryA(path_.c_str());
    }
    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "\\" + name; }
    // The names come back in the order the search yields them. The tests compare them with a
    // single name, so that order never matters there.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        WIN32_FIND_DATAA found;
        const HANDLE search = FindFirstFileA((path_ + "\\*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE)
            return names;
        do {
            const std::string name = found.cFileName;
            if (name != "." && name != "..")
                names.push_back(name);
        } while (FindNextFileA(search, &found));
        FindClose(search);
        return names;
    }

private:
    // Inline, so the class alone defines it; it is shared by every ScratchFolder in the process.
    static inline int counter_ = 0;
    std::string path_;
};

// --- The command line -------------------------------------------------------

TEST(Win32Runner, EveryArgumentArrivesAsOneWithItsBytes)
{
    // Each entry is a case that the rules for quoting a command line could split, merge or change:
    // an empty argument, blanks, quotes, backslashes before a quote or at the end, a UNC name,
    // shell signs and an environment reference. Each must arrive as exactly one argument with the
    // same bytes.
    const std::vector<std::string> arguments = {
        "plain",
        "",
        "with blank",
        "tab\there",
        "quote\"inside",
        "\"quoted\"",
        "trailing backslash\\",
        "C:\\folder with blank\\",
        "two\\\\\"backslashes then quote",
        "\\\\server\\share",
        "-u user:p@ss w0rd&|<>^%PATH%",
        "--url",
        "https://opensky-network.org/api/states/all?lamin=45.9&lomin=10.9&lamax=47.5&lomax=12.3",
        "new\nline",
    };
    // "args" goes first, so the child's output holds one line for each argument after it.
    const RunResult result = RunCaptured(ChildRequest([&] {
        std::vector<std::string> all{"args"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return all;
    }()));
    ASSERT_EQ(result.outcome, RunOutcome::Exited);
    EXPECT_EQ(result.exitCode, 0);
    // Asserted, not expected, so the loop below never indexes past the output.
    ASSERT_EQ(result.output.size(), arguments.size());
    for (std::size_t i = 0; i < arguments.size(); ++i)
        EXPECT_EQ(result.output[i], Hex(arguments[i])) << "argument " << i << ": " << arguments[i];
}

// The child's command line is plain ASCII whoever asks: a best-fit
// conversion could make a fullwidth quotation mark (U+FF02) a '"' that ends
// the argument. Every other byte, and a zero byte, which would cut the
// line, arrive as %XX.
TEST(Win32Runner, BytesBeyondAsciiArriveEscaped)
{
    // "sent" holds UTF-8 bytes and "arrives" the same bytes as uppercase %XX. The zero-byte case
    // is built with an explicit length because a plain literal would end at the zero. "next"
    // follows each argument to show that the escaped one neither swallowed nor split its
    // neighbour.
    const struct {
        std::string sent;
        std::string arrives;
    } cases[] = {
        {"deg\xc2\xb0 caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\xa1", "deg%C2%B0 caf%C3%A9 %E2%82%AC %F0%9F%93%A1"},
        {"x=\xEF\xBC\x82 --output C:\\t.txt \xEF\xBC\x82", "x=%EF%BC%82 --output C:\\t.txt %EF%BC%82"},
        {std::string("a\0b", 3), "a%00b"},
        {"\xff\xfe", "%FF%FE"},
    };
    for (const auto& each : cases) {
        const RunResult result = RunCaptured(ChildRequest({"args", each.sent, "next"}));
        ASSERT_EQ(result.outcome, RunOutcome::Exited) << Hex(each.sent);
        ASSERT_EQ(result.output.size(), 2u) << Hex(each.sent);
        EXPECT_EQ(result.output[0], Hex(each.arrives)) << Hex(each.sent);
        EXPECT_EQ(result.output[1], Hex("next")) << Hex(each.sent);
    }
}

// --- Finding the program ----------------------------------------------------

class Win32RunnerSearch : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both PATH and the current directory belong to the whole process, so they are saved here
        // and put back in TearDown, or a test would change every later one. 32767 is the largest
        // an environment value can be; when PATH is unset the size is 0 and the saved text is
        // empty.
        char path[32767];
        const DWORD size = GetEnvironmentVariableA("PATH", path, sizeof path);
        oldPath_.assign(path, size);
        char here[MAX_PATH];
        oldDirectory_.assign(here, GetCurrentDirectoryA(MAX_PATH, here));
    }
    void TearDown() override
    {
        SetEnvironmentVariableA("PATH", oldPath_.c_str());
        SetCurrentDirectoryA(oldDirectory_.c_str());
    }
    std::string oldPath_;
    std::string oldDirectory_;
};

TEST_F(Win32RunnerSearch, BareNameIsFoundOnPathWithExeAppended)
{
    // A folder that does not exist, an empty entry and a relative entry come before the program's
    // folder. The search has to pass over them and still find the child. Exit code 7 shows that
    // the child really ran.
    SetEnvironmentVariableA("PATH", ("C:\\nowhere;;relative;" + ProgramFolder() + ";" + oldPath_).c_str());
    for (const std::string& name : std::vector<std::string>{kChildName, kChildName + ".exe"}) {
        RunRequest request = ChildRequest({"exit", "7"});
        request.program = name;
        const RunResult result = RunCaptured(request);
        EXPECT_EQ(result.outcome, RunOutcome::Exited) << name;
        EXPECT_EQ(result.exitCode, 7) << name;
    }
}

// The child lies in the current directory here, so any lookup there would find it. Every name must
// therefore give NotStarted, even the bare name, because its folder is on PATH only as "." and an
// empty entry.
TEST_F(Win32RunnerSearch, CurrentDirectoryAndRelativeNamesAreNeverTried)
{
    SetCurrentDirectoryA(ProgramFolder().c_str());
    // "." and an empty entry both mean the current directory.
    SetEnvironmentVariableA("PATH", (".;;" + oldPath_).c_str());
    const std::vector<std::string> names = {kChildName, kChildName + ".exe", ".\\" + kChildName + ".exe",
                                            "no-such-program", "C:\\no\\such\\program.exe", ""};
    for (const std::string& name : names) {
        RunRequest request = ChildRequest({"exit", "0"});
        request.program = name;
        EXPECT_EQ(RunCaptured(request).outcome, RunOutcome::NotStarted) << name;
    }
}

// On a failed start the lists keep what they held. On success they are replaced, not appended to:
// "kept" is gone afterwards.
TEST_F(Win32RunnerSearch, OlderFormReportsAStartThatFailedAndKeepsTheLists)
{
    TextList output{"kept"};
    TextList errors{"kept too"};
    EXPECT_FALSE(RunCaptured("no-such-program", {}, output, errors, 5000));
    EXPECT_EQ(output, TextList{"kept"});
    EXPECT_EQ(errors, TextList{"kept too"});
    EXPECT_TRUE(RunCaptured(ChildPath(), {"lines"}, output, errors, 20000));
    EXPECT_EQ(output, (TextList{"a", "b"}));
    EXPECT_EQ(errors, (TextList{"e1", "e2"}));
}

// --- Output, errors, status -------------------------------------------------

TEST(Win32Runner, OutputAndErrorsAreCapturedApartAndCutIntoLines)
{
    // outputBytes counts the raw stream, line ends included. The lists hold the lines without
    // them, and standard error never mixes into output.
    const RunResult result = RunCaptured(ChildRequest({"lines"}));
    ASSERT_EQ(result.outcome, RunOutcome::Exited);
    EXPECT_EQ(result.output, (TextList{"a", "b"}));
    EXPECT_EQ(result.errors, (TextList{"e1", "e2"}));
    EXPECT_EQ(result.outputBytes, 4);
}

TEST(Win32Runner, ExitStatusIsReported)
{
    // 255 and 4242 go beyond one byte, so the whole 32-bit exit code must be kept.
    for (const int status : {0, 1, 3, 255, 4242}) {
        const RunResult result = RunCaptured(ChildRequest({"exit", std::to_string(status)}));
        EXPECT_EQ(result.outcome, RunOutcome::Exited);
        EXPECT_EQ(result.exitCode, status);
        EXPECT_TRUE(result.output.empty());
    }
}

TEST(Win32Runner, ChildKilledByAnExceptionCrashed)
{
    // The exception code comes back in exitCode. It is compared as DWORD because 0xC0000005 is
    // negative as an int.
    const RunResult result = RunCaptured(ChildRequest({"crash"}));
    EXPECT_EQ(result.outcome, RunOutcome::Crashed);
    EXPECT_EQ(static_cast<DWORD>(result.exitCode), static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));
}

TEST(Win32Runner, LargeOutputArrivesWhole)
{
    // Many times the pipe's buffer, with errors written in the same run.
    const RunResult result = RunCaptured(ChildRequest({"flood", "3000000"}));
    // The flood holds no line break, so all of it arrives as one line of the full length.
    ASSERT_EQ(result.outcome, RunOutcome::Exited);
    EXPECT_EQ(result.outputBytes, 3000000);
    ASSERT_EQ(result.output.size(), 1u);
    EXPECT_EQ(result.output[0].size(), 3000000u);
}

TEST(Win32Runner, ErrorsAreKeptUpToTheirBound)
{
    // 4 MiB kept of 5 MiB, in whole lines of 1024 bytes; the rest is read
    // and dropped, so the child ends normally.
    const RunResult result = RunCaptured(ChildRequest({"errors", "5120"}));
    ASSERT_EQ(result.outcome, RunOutcome::Exited);
    // With 1024-byte lines, the bound divided by 1024 is the number of whole lines kept.
    EXPECT_EQ(result.errors.size(), kMaxRunErrors / 1024);
}

// --- Input ------------------------------------------------------------------

TEST(Win32Runner, InputReachesStandardInputAndThenItsEnd)
{
    // Both CRLF and LF end a line, and the CR does not remain in the text.
    RunRequest request = ChildRequest({"echo"});
    request.input = "user\r\nsecret with blanks\n";
    RunResult result = RunCaptured(request);
    ASSERT_EQ(result.outcome, RunOutcome::Exited);
    EXPECT_EQ(result.output, (TextList{"user", "secret with blanks"}));

    // Exactly kMaxRunInput bytes are accepted and echoed back whole. One byte more is refused
    // before any start rather than cut short.
    request.input = std::string(kMaxRunInput, 'i');
    result = RunCaptured(request);
    ASSERT_EQ(result.outcome, RunOutcome::Exited);
    EXPECT_EQ(result.outputBytes, static_cast<std::int64_t>(kMaxRunInput));

    request.input += "i";
    EXPECT_EQ(RunCaptured(request).outcome, RunOutcome::NotStarted);
}

TEST(Win32Runner, WithoutInputStandardInputIsEmpty)
{
    // Without input the child meets the end of standard input at once, so "echo" prints nothing
    // and ends instead of waiting for the timeout.
    const RunResult result = RunCaptured(ChildRequest({"echo"}));
    ASSERT_EQ(result.outcome, RunOutcome::Exited);
    EXPECT_EQ(result.outputBytes, 0);
}

// --- Stopping ---------------------------------------------------------------

TEST(Win32Runner, TimeOutStopsTheChildAndWhatItStarted)
{
    // "family" starts a process of its own, writes that process's id into the file and keeps
    // running. The time has to be near the 1.5 s bound, with some room for the clock, and well
    // below the default 20 s.
    ScratchFolder folder;
    const std::string idFile = folder.File("grandchild.txt");
    RunRequest request = ChildRequest({"family", idFile});
    request.timeoutMs = 1500;
    const Clock::time_point start = Clock::now();
    const RunResult result = RunCaptured(request);
    const auto took = Clock::now() - start;
    EXPECT_EQ(result.outcome, RunOutcome::TimedOut);
    EXPECT_TRUE(result.output.empty());
    EXPECT_GE(took, std::chrono::milliseconds(1400));
    EXPECT_LT(took, std::chrono::milliseconds(10000));

    // Zeroed and read with one byte to spare, so the id text ends in a zero for stoul.
    char id[32] = {};
    const HANDLE file = CreateFileA(idFile.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << "the child never started its own";
    DWORD got = 0;
    ReadFile(file, id, sizeof id - 1, &got, nullptr);
    CloseHandle(file);
    EXPECT_TRUE(ProcessGone(static_cast<DWORD>(std::stoul(id))));
}

TEST(Win32Runner, TooMuchOutputStopsTheChildAtOnce)
{
    // The count must pass the limit yet stay far below the 100 MB sent, which shows that the child
    // was stopped rather than read to its end. On TooLarge no lines come back.
    RunRequest request = ChildRequest({"flood", "100000000"});
    request.outputLimit = 100000;
    const RunResult result = RunCaptured(request);
    EXPECT_EQ(result.outcome, RunOutcome::TooLarge);
    EXPECT_GT(result.outputBytes, 100000);
    EXPECT_LT(result.outputBytes, 10000000);
    EXPECT_TRUE(result.output.empty());

    // The bound itself is still an answer.
    request.arguments = {"flood", "100000"};
    // A flood of exactly the limit ends normally, so the limit itself is allowed.
    EXPECT_EQ(RunCaptured(request).outcome, RunOutcome::Exited);
}

// A message-only window whose timer runs a test's handler while a wait is
// under way.
class TimerWindow {
public:
    // A message-only window shows nothing. Storing this in GWLP_USERDATA lets the static Procedure
    // find the object. Messages that arrive before that see null and go to DefWindowProcA.
    TimerWindow()
    {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = &TimerWindow::Procedure;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "AvistrelTestTimer";
        RegisterClassA(&windowClass);
        window_ = CreateWindowExA(0, "AvistrelTestTimer", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  windowClass.hInstance, nullptr);
        SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~TimerWindow() { DestroyWindow(window_); }
    HWND window() const { return window_; }
    // Timer id 1 each time, so a second Start replaces the interval rather than adding a timer.
    void Start(UINT ms) { SetTimer(window_, 1, ms, nullptr); }

    // Ticks and handler calls happen only while this thread dispatches messages, so a count that
    // grows during a run shows that the run pumped them.
    std::function<void()> onTick;
    int ticks = 0;
    int posted = 0;

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l)
    {
        auto* self = reinterpret_cast<TimerWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (self != nullptr && message == WM_TIMER) {
            ++self->ticks;
            if (self->onTick)
                self->onTick();
            return 0;
        }
        if (self != nullptr && message == WM_APP) {
            ++self->posted;
            return 0;
        }
        return DefWindowProcA(window, message, w, l);
    }
    HWND window_ = nullptr;
};

TEST(Win32Runner, MessagesAreHandledWhileTheChildRuns)
{
    TimerWindow timer;
    timer.Start(20);
    // At 20 ms a 500 ms sleep gives about 25 ticks when messages are pumped. Five leaves room for
    // a coarse timer.
    const RunResult result = RunCaptured(ChildRequest({"sleep", "500"}));
    EXPECT_EQ(result.outcome, RunOutcome::Exited);
    EXPECT_GE(timer.ticks, 5);
}

TEST(Win32Runner, CancelFromAHandlerStopsTheChild)
{
    std::atomic<bool> cancel{false};
    TimerWindow timer;
    // The flag is set from inside the pump that RunCaptured itself drives, on the fifth tick,
    // about 100 ms in.
    timer.onTick = [&] {
        if (timer.ticks == 5)
            cancel = true;
    };
    timer.Start(20);
    const Clock::time_point start = Clock::now();
    const RunResult result = RunCaptured(ChildRequest({"sleep", "20000"}), &cancel);
    EXPECT_EQ(result.outcome, RunOutcome::Cancelled);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(5000));
    // Already set: not even started.
    EXPECT_EQ(RunCaptured(ChildRequest({"exit", "0"}), &cancel).outcome, RunOutcome::NotStarted);
}

TEST(Win32Runner, QuitStopsTheChildAndStaysForTheProgramsLoop)
{
    // The quit is queued before the run. It must end the run as Cancelled and still be in the
    // queue afterwards with its code 5, so that the program's own loop can end.
    PostQuitMessage(5);
    const RunResult result = RunCaptured(ChildRequest({"sleep", "20000"}));
    EXPECT_EQ(result.outcome, RunOutcome::Cancelled);
    MSG message;
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(message.wParam, 5u);
}

TEST(Win32Runner, NoHandleSurvivesARun)
{
    // One run first: whatever the system keeps for good is made then.
    RunCaptured(ChildRequest({"lines"}));
    const int before = OpenHandles();
    ASSERT_GT(before, 0);
    // One run of each kind follows: a plain run, a run with input, a run stopped by timeout and a
    // run with an escaped argument.
    RunCaptured(ChildRequest({"lines"}));
    RunRequest input = ChildRequest({"echo"});
    input.input = "x";
    RunCaptured(input);
    RunRequest slow = ChildRequest({"sleep", "20000"});
    slow.timeoutMs = 200;
    RunCaptured(slow);
    RunCaptured(ChildRequest({"args", std::string("\xff")}));
    EXPECT_EQ(OpenHandles(), before);
}

// A start the system failed inside is tried again, a bounded number of
// times; a start that failed for the program's sake is not.
TEST(Win32Runner, OnlyAnInternalStartFailureIsTriedAgain)
{
    // "tries" is how often the start function must be called, and "started" whether a process
    // handle must come back. The fourth case shows that three internal failures are the limit. The
    // last shows that any other error stops the retries even after an internal one. If
    // StartRetrying tried more often than listed, at() would throw and fail the test.
    struct Case {
        std::vector<DWORD> errors; // one a try; ERROR_SUCCESS starts the child
        int tries;
        bool started;
    };
    const Case cases[] = {
        {{ERROR_SUCCESS}, 1, true},
        {{ERROR_INTERNAL_ERROR, ERROR_SUCCESS}, 2, true},
        {{ERROR_INTERNAL_ERROR, ERROR_INTERNAL_ERROR, ERROR_SUCCESS}, 3, true},
        {{ERROR_INTERNAL_ERROR, ERROR_INTERNAL_ERROR, ERROR_INTERNAL_ERROR, ERROR_SUCCESS}, 3, false},
        {{ERROR_BAD_EXE_FORMAT, ERROR_SUCCESS}, 1, false},
        {{ERROR_ACCESS_DENIED, ERROR_SUCCESS}, 1, false},
        {{ERROR_INTERNAL_ERROR, ERROR_FILE_NOT_FOUND, ERROR_SUCCESS}, 2, false},
    };
    for (const Case& c : cases) {
        int tries = 0;
        const StartAttempt attempt = StartRetrying([&] {
            const DWORD error = c.errors.at(tries++);
            // A real handle, so that a start that worked is one.
            return error == ERROR_SUCCESS ? StartAttempt{Handle(CreateEventW(nullptr, TRUE, FALSE, nullptr)), error}
                                          : StartAttempt{Handle(), error};
        });
        EXPECT_EQ(tries, c.tries) << "first error " << c.errors.front();
        EXPECT_EQ(static_cast<bool>(attempt.process), c.started) << "first error " << c.errors.front();
        if (!c.started) {
            // After a failed start, the error reported is the one from the last try.
            EXPECT_EQ(attempt.error, c.errors.at(tries - 1));
        }
    }
}

// --- WaitPumping ------------------------------------------------------------

TEST(Win32Pump, WaitsItsTimeAndHandlesWhatArrives)
{
    TimerWindow window;
    window.Start(10);
    PostMessageA(window.window(), WM_APP, 0, 0);
    const Clock::time_point start = Clock::now();
    // During 100 ms of pumping, the posted message is handled once and the 10 ms timer ticks at
    // least three times.
    WaitPumping(100);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(100));
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1000));
    EXPECT_EQ(window.posted, 1);
    EXPECT_GE(window.ticks, 3);
}

TEST(Win32Pump, ZeroOrLessMakesOnePass)
{
    TimerWindow window;
    // Zero and a negative time both return almost at once, yet the pass still handles both posted
    // messages: four in all. WM_APP is not user input, so ExceptUserInput keeps it.
    for (const int ms : {0, -5}) {
        PostMessageA(window.window(), WM_APP, 0, 0);
        PostMessageA(window.window(), WM_APP, 0, 0);
        const Clock::time_point start = Clock::now();
        WaitPumping(ms, PumpEvents::ExceptUserInput);
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(50));
    }
    EXPECT_EQ(window.posted, 4);
}

// --- Settings storage -------------------------------------------------------

std::string ReadWhole(const std::string& path) { return ReadSettingsText(path).value_or("<none>"); }

TEST(Win32Settings, NewFileIsCreatedAndReadBack)
{
    ScratchFolder folder;
    const std::string path = folder.File("Avistrel.ini");
    EXPECT_EQ(SettingsFileState(path), StoredFileState::Missing);
    EXPECT_FALSE(ReadSettingsText(path).has_value());
    // The text has CRLF line ends and a 0xB0 byte, and it must come back byte for byte.
    const std::string text = "[Avistrel]\r\nAdd=https://x/?\r\nScP=jn56tr\r\nQth_Lat=46.0000 \xb0\r\n";
    ASSERT_TRUE(ReplaceSettingsText(path, text));
    EXPECT_EQ(SettingsFileState(path), StoredFileState::Writable);
    EXPECT_EQ(ReadWhole(path), text);
    // Nothing else is left in the folder.
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"Avistrel.ini"});
}

TEST(Win32Settings, ReplacementIsWholeAndKeepsTheFilesAttributes)
{
    ScratchFolder folder;
    const std::string path = folder.File("Avistrel.ini");
    ASSERT_TRUE(ReplaceSettingsText(path, std::string(100000, 'a')));
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(ReplaceSettingsText(path, "short"));
    EXPECT_EQ(ReadWhole(path), "short");
    EXPECT_NE(GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
    ASSERT_TRUE(ReplaceSettingsText(path, ""));
    EXPECT_EQ(ReadWhole(path), "");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"Avistrel.ini"});
}

TEST(Win32Settings, ReadOnlyFileIsNotReplaced)
{
    ScratchFolder folder;
    const std::string path = folder.File("Avistrel.ini");
    ASSERT_TRUE(ReplaceSettingsText(path, "old"));
    // Read-only has to show as NotWritable, and the failed replacement must leave the old text and
    // no other file.
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(SettingsFileState(path), StoredFileState::NotWritable);
    EXPECT_FALSE(ReplaceSettingsText(path, "new"));
    EXPECT_EQ(ReadWhole(path), "old");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"Avistrel.ini"});
}

TEST(Win32Settings, FolderOrMissingFolderIsNoSettingsFile)
{
    ScratchFolder folder;
    // A folder at the settings path is NotWritable, not Missing. A path whose folder does not
    // exist is Missing, and writing there does not create the folder.
    EXPECT_EQ(SettingsFileState(folder.path()), StoredFileState::NotWritable);
    EXPECT_FALSE(ReplaceSettingsText(folder.path(), "x"));
    const std::string lost = folder.File("no-such-folder\\Avistrel.ini");
    EXPECT_EQ(SettingsFileState(lost), StoredFileState::Missing);
    EXPECT_FALSE(ReplaceSettingsText(lost, "x"));
    EXPECT_FALSE(ReadSettingsText(lost).has_value());
}

TEST(Win32Settings, CurrentFolderComesInTheAnsiCodePagesBytes)
{
    // A folder name beyond ASCII: the settings path must reach the ANSI
    // file functions in their own bytes, not as UTF-8.
    ScratchFolder folder;
    // "Jos" followed by byte 0xE9 is made through the ANSI function, so the folder's name is
    // whatever those bytes mean in the ANSI code page.
    const std::string named = folder.File("Jos\xe9");
    ASSERT_TRUE(CreateDirectoryA(named.c_str(), nullptr));
    char before[MAX_PATH];
    ASSERT_GT(GetCurrentDirectoryA(MAX_PATH, before), 0u);
    ASSERT_TRUE(SetCurrentDirectoryA(named.c_str()));
    const std::optional<std::string> here = CurrentFolderText();
    const std::string path = here.value_or("") + kFolderSeparator + "Avistrel.ini";
    const bool written = ReplaceSettingsText(path, "[Avistrel]\r\n");
    // The old directory is restored before any assertion, because a failed ASSERT returns at once
    // and would leave the process inside the scratch folder.
    SetCurrentDirectoryA(before);

    ASSERT_TRUE(here.has_value());
    // In the ANSI form the last four bytes are "Jos" and 0xE9. In UTF-8 the e acute would take two
    // bytes and fail this comparison.
    EXPECT_EQ(here->substr(here->size() - 4), "Jos\xe9");
    EXPECT_TRUE(written);
    EXPECT_EQ(ReadWhole(named + "\\Avistrel.ini"), "[Avistrel]\r\n");
    // The file and the subfolder are removed here because ScratchFolder deletes only top-level
    // files and cannot remove a folder that is not empty.
    DeleteFileA((named + "\\Avistrel.ini").c_str());
    RemoveDirectoryA(named.c_str());
}

} // namespace
