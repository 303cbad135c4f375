// The rotator dialog, driven from a timer inside its own modal loop: the
// fields as the settings give them, the refusals, the test against the real
// rotctld -m 1 (AVISTREL_ROTCTLD_PORT) and a closed port, and what OK hands
// back.
#include <winsock2.h>
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "rotator_dialog.h"
#include "wide_text.h"

namespace {

// Each step runs at every tick until it says it is done; then the next.
using Step = std::function<bool(HWND dialog)>;

// The run under way lives in globals because a timer procedure gets no context of its own;
// RunDriven sets them all before the dialog opens.
std::vector<Step> gSteps;
std::size_t gAt = 0;
// Renewed each time a step completes, so the timeout counts per step: every step gets its own 8000
// ms, not the run as a whole.
DWORD gStepStart = 0;
std::string gStuck; // the step that timed out, if one did

constexpr DWORD kStepTimeoutMs = 8000;

// Called every 50 ms from inside the dialog's modal loop. It finds the dialog by the standard
// dialog class and its title; before the dialog exists, or after the last step, a tick does
// nothing. A step that returns false is tried again on the next tick until its time runs out; then
// its index goes to gStuck and the dialog is cancelled, so the test gets no choice back instead of
// hanging.
void CALLBACK Drive(HWND, UINT, UINT_PTR, DWORD)
{
    HWND dialog = FindWindowW(L"#32770", kRotatorDialogTitle);
    if (!dialog || gAt >= gSteps.size())
        return;
    if (gSteps[gAt](dialog)) {
        ++gAt;
        gStepStart = GetTickCount();
    } else if (GetTickCount() - gStepStart > kStepTimeoutMs) {
        gStuck = "step " + std::to_string(gAt);
        // Moving past the end stops further steps on any ticks that arrive before the dialog has
        // closed.
        gAt = gSteps.size();
        EndDialog(dialog, IDCANCEL);
    }
}

std::optional<RotatorChoice> RunDriven(const RotatorSettings& settings, bool on, std::vector<Step> steps)
{
    gSteps = std::move(steps);
    gAt = 0;
    gStepStart = GetTickCount();
    gStuck.clear();
    // A thread timer with no window, so its WM_TIMER reaches Drive through whichever loop is
    // dispatching, here the dialog's own. RunRotatorDialog returns only when the dialog closes,
    // and the timer is killed then so the next run starts clean.
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, Drive);
    std::optional<RotatorChoice> choice = RunRotatorDialog(nullptr, settings, on);
    KillTimer(nullptr, timer);
    return choice;
}

std::string Text(HWND dialog, int id)
{
    // Reads at most 511 characters; longer text comes back cut.
    wchar_t text[512] = {};
    GetWindowTextW(GetDlgItem(dialog, id), text, 512);
    return Utf8FromWide(text);
}

void SetText(HWND dialog, int id, const std::string& text)
{
    // Text that does not convert from UTF-8 leaves the field empty.
    SetWindowTextW(GetDlgItem(dialog, id), WideFromUtf8(text).value_or(L"").c_str());
}

bool Checked(HWND dialog) { return SendDlgItemMessageW(dialog, kIdRotatorOn, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// Wraps an action that is done in one tick: it runs once and reports the step finished.
Step Do(std::function<void(HWND)> action)
{
    return [action = std::move(action)](HWND dialog) {
        action(dialog);
        return true;
    };
}
// Sends the click to the dialog as the WM_COMMAND the button would send, not to the button itself.
Step Press(int id) { return Do([id](HWND dialog) { SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }); }
Step Type(int id, std::string text) { return Do([id, text](HWND dialog) { SetText(dialog, id, text); }); }
Step Tick(bool on) { return Do([on](HWND dialog) { SendDlgItemMessageW(dialog, kIdRotatorOn, BM_SETCHECK, on, 0); }); }
// Waits until the field's text starts with `prefix`.
Step WaitFor(int id, std::string prefix)
{
    // rfind from position 0 matches only at the start, so this is a prefix test; an empty prefix
    // passes at once.
    return [id, prefix](HWND dialog) { return Text(dialog, id).rfind(prefix, 0) == 0; };
}
Step WaitForEmpty(int id)
{
    return [id](HWND dialog) { return Text(dialog, id).empty(); };
}
// Records what the fields hold at this point.
Step Read(std::vector<std::string>& into)
{
    return Do([&into](HWND dialog) {
        // Tick box, host, port, minimum elevation, step: the order the tests' expected vectors
        // use.
        into = {Checked(dialog) ? "on" : "off", Text(dialog, kIdRotatorHost), Text(dialog, kIdRotatorPort),
                Text(dialog, kIdRotatorMinElevation), Text(dialog, kIdRotatorStep)};
    });
}

// The hint over a control, from the tooltip window the dialog owns.
Step ReadTip(int id, std::string& into)
{
    return Do([id, &into](HWND dialog) {
        HWND tip = nullptr;
        // Walks every top-level tooltip window and keeps those the dialog owns; the tool is named
        // by the control's window handle. With several such tooltips the last one read wins; with
        // none, `into` stays as it was.
        while ((tip = FindWindowExW(nullptr, tip, TOOLTIPS_CLASSW, nullptr)) != nullptr) {
            if (GetWindow(tip, GW_OWNER) != dialog)
                continue;
            wchar_t text[256] = {};
            TTTOOLINFOW tool{};
            tool.cbSize = TTTOOLINFOW_V2_SIZE;
            tool.hwnd = dialog;
            tool.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(dialog, id));
            tool.lpszText = text;
            SendMessageW(tip, TTM_GETTEXTW, 256, reinterpret_cast<LPARAM>(&tool));
            into = Utf8FromWide(text);
        }
    });
}

// Binding to port 0 lets the system pick a free loopback port, which getsockname reads back; the
// socket never listens and is closed, so connecting there is refused.
int ClosedPort()
{
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    const SOCKET probe = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    bind(probe, reinterpret_cast<sockaddr*>(&address), length);
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    closesocket(probe);
    WSACleanup();
    return ntohs(address.sin_port);
}

// Defaults: no kept address, minimum elevation "0", step "1.0".
RotatorSettings Settings(std::string address, std::string kept = "", std::string minElevation = "0",
                         std::string step = "1.0")
{
    RotatorSettings settings;
    settings.address = std::move(address);
    settings.keptAddress = std::move(kept);
    settings.minElevation = std::move(minElevation);
    settings.step = std::move(step);
    return settings;
}

TEST(RotatorDialogTest, ShowsTestsAndHandsBackTheSettings)
{
    const char* port = std::getenv("AVISTREL_ROTCTLD_PORT");
    ASSERT_NE(port, nullptr) << "run by rotctld_scenarios.sh, which starts rotctld -m 1";
    std::vector<std::string> shown;
    std::string tip;
    const std::optional<RotatorChoice> choice =
        RunDriven(Settings(std::string("127.0.0.1:") + port, "", "5", "0.5"), true,
                  {Read(shown), ReadTip(kIdRotatorTest, tip), Press(kIdRotatorTest), WaitFor(kIdRotatorTestResult, "at "), Type(kIdRotatorMinElevation, "12.34"),
                   Type(kIdRotatorStep, "400"), Press(IDOK)});
    // The stuck step and the number of fields read tell how far a failed run got.
    ASSERT_TRUE(choice.has_value()) << gStuck << " " << shown.size();
    EXPECT_EQ(shown, (std::vector<std::string>{"on", "127.0.0.1", port, "5", "0.5"}));
    EXPECT_EQ(tip, "Reads where the rotator points, with the host and port above");
    EXPECT_EQ(choice->settings.address, std::string("127.0.0.1:") + port);
    EXPECT_EQ(choice->settings.keptAddress, "");
    // As a spin box keeps them: one decimal, and within 0..180.
    EXPECT_EQ(choice->settings.minElevation, "12.3");
    EXPECT_EQ(choice->settings.step, "180");
    EXPECT_FALSE(choice->switchedOff);
}

TEST(RotatorDialogTest, RefusesAnUnusableHostAndSaysWhy)
{
    const std::string closed = std::to_string(ClosedPort());
    std::vector<std::string> shown;
    // Begins off with an empty address, so the fields show the kept "[::1]:4533" with its brackets
    // dropped. OK on a blank host is refused and the dialog stays open, which lets the later steps
    // run.
    const std::optional<RotatorChoice> choice = RunDriven(
        Settings("", "[::1]:4533"), false,
        {Read(shown), Tick(true), Type(kIdRotatorHost, " "), Press(IDOK),
         WaitFor(kIdRotatorHostProblem, "Enter the host that rotctld runs on, such as localhost."),
         Type(kIdRotatorHost, "a b"), Press(kIdRotatorTest),
         WaitFor(kIdRotatorTestResult, "failed: the host above cannot be used"),
         WaitFor(kIdRotatorHostProblem, "Host "),
         // A new host takes the complaint away; a closed port is a failed test.
         Type(kIdRotatorHost, "127.0.0.1"), WaitForEmpty(kIdRotatorHostProblem), Type(kIdRotatorPort, closed),
         Press(kIdRotatorTest), WaitFor(kIdRotatorTestResult, "failed: connection refused"),
         // Off, an unusable host is only not kept.
         Tick(false), Type(kIdRotatorHost, "a b"), Press(IDOK)});
    ASSERT_TRUE(choice.has_value()) << gStuck;
    // The step given as "1.0" is shown as "1".
    EXPECT_EQ(shown, (std::vector<std::string>{"off", "::1", "4533", "0", "1"}));
    // Off, the unusable host is dropped and the kept address stays; switchedOff is false because
    // the rotator began off.
    EXPECT_EQ(choice->settings.address, "");
    EXPECT_EQ(choice->settings.keptAddress, "[::1]:4533");
    EXPECT_FALSE(choice->switchedOff);
}

TEST(RotatorDialogTest, SwitchingOffKeepsTheAddressAndCancelChangesNothing)
{
    // Begins on and is switched off: the address moves to keptAddress and switchedOff is set.
    const std::optional<RotatorChoice> off =
        RunDriven(Settings("localhost:4533"), true, {Tick(false), Press(IDOK)});
    ASSERT_TRUE(off.has_value()) << gStuck;
    EXPECT_EQ(off->settings.address, "");
    EXPECT_EQ(off->settings.keptAddress, "localhost:4533");
    EXPECT_TRUE(off->switchedOff);

    const std::optional<RotatorChoice> cancelled =
        RunDriven(Settings("localhost:4533"), true, {Type(kIdRotatorHost, "elsewhere"), Press(IDCANCEL)});
    // No choice comes back on Cancel, and an empty gStuck shows it was the pressed Cancel that
    // closed the dialog, not the step timeout.
    EXPECT_FALSE(cancelled.has_value());
    EXPECT_TRUE(gStuck.empty()) << gStuck;
}

} // namespace
