/*
 * Shows a modal dialog, built in code, for the rotctld connection: whether to steer the rotator,
 * its host and port, and a minimum elevation and a step in degrees. RotatorDialog fills the
 * controls from RotatorSettings in Create, turns them back into settings on OK, and leaves choice_
 * empty on Cancel. The Test button runs a PositionProbe over a RotctldSocketWin32 without
 * blocking. A press arms a debounce timer, and StartTest starts the probe. The probe asks for
 * wake-ups through onDueChanged, which ArmProbe turns into a window timer whose WM_TIMER ticks it,
 * and onFinished writes the outcome next to the button.
 */
#include "rotator_dialog.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "position_probe.h"
#include "rotator_address.h"
#include "rotator_options.h"
#include "rotctld_socket_win32.h"
#include "dialog_in_code.h"
#include "wide_text.h"

namespace {

constexpr int kDefaultPort = 4533; // rotctld's own
constexpr const char* kDefaultHost = "localhost";
// Presses in quick succession make one test.
constexpr UINT kTestDebounceMs = 300;
constexpr int kTestTimeoutMs = 5000;
constexpr UINT_PTR kDebounceTimer = 1;
constexpr UINT_PTR kProbeTimer = 2;

std::wstring Wide(const std::string& text) { return WideFromUtf8(text).value_or(L""); }

// Only spaces and tabs count as blank here; other white space stays in the text.
std::string Trimmed(std::string text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.back()))
        text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && blank(text[start]))
        ++start;
    return text.substr(start);
}

// A degrees field as a spin box keeps it: within its range, at its
// decimals; a text that is no number leaves the value it had.
double DegreesValue(HWND edit, double maximum, int decimals, double previous)
{
    std::string text = Trimmed(ControlText(edit));
    // A decimal comma is read as a point, so "12,5" becomes 12.5; a trailing unit mark in either
    // of the two encodings checked below is dropped before parsing.
    std::replace(text.begin(), text.end(), ',', '.');
    if (!text.empty() && text.back() == '\xB0')
        text.pop_back();
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\xC2\xB0") == 0)
        text.resize(text.size() - 2);
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The whole text must be one finite number; "12x" stops strtod at 'x', so the field keeps its
    // previous value.
    if (text.empty() || !end || *end != '\0' || !std::isfinite(value))
        return previous;
    // Rounds to the given decimals, then clamps: with 1 decimal and maximum 90, "12.34" gives
    // round(123.4)/10 = 12.3, and "95" gives 90.
    const double scale = std::pow(10.0, decimals);
    return std::clamp(std::round(value * scale) / scale, 0.0, maximum);
}

class RotatorDialog {
public:
    RotatorDialog(const RotatorSettings& settings, bool rotatorOn) : settings_(settings), rotatorOn_(rotatorOn)
    {
        // Both callbacks capture this; they can fire after the window is gone, which is why
        // SetResult and ArmProbe check dialog_ first.
        probe_.onFinished = [this](bool ok, const std::string& text) { ShowTest(ok, text); };
        probe_.onDueChanged = [this](std::optional<RotatorTime> due) { ArmProbe(due); };
        socket_.ReportTo(probe_);
    }

    std::optional<RotatorChoice> Run(HWND owner);

private:
    static INT_PTR CALLBACK Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void Create();
    HWND Add(const wchar_t* windowClass, const std::string& text, DWORD style, int id, int x, int y, int width,
             int height, DWORD exStyle = 0);
    HWND Item(int id) const { return GetDlgItem(dialog_, id); }
    void AddTip(HWND control, const std::string& text);

    RotatorSettings Settings();
    std::string HostText() const;
    std::string AddressText() const;
    std::string HostProblemText() const;
    bool ShowHostProblem();
    void FieldsChanged();
    void StartTest();
    void ShowTest(bool ok, const std::string& text);
    void SetResult(const std::string& text);
    void ArmProbe(std::optional<RotatorTime> due);

    RotatorSettings settings_;
    bool rotatorOn_;
    bool wasOn_ = false;
    std::string keptAddress_;
    double minElevation_ = 0;
    double step_ = 1;
    HWND dialog_ = nullptr;
    HFONT font_ = nullptr;
    HWND tooltip_ = nullptr; // owned by the dialog, and gone with it
    bool filling_ = false; // the program sets the fields' texts
    std::optional<RotatorChoice> choice_;
    // The socket outlives the probe that uses it.
    RotctldSocketWin32 socket_;
    PositionProbe probe_{socket_};
};

std::optional<RotatorChoice> RotatorDialog::Run(HWND owner)
{
    // The dialog's own pointer travels as the init parameter and reaches Proc with WM_INITDIALOG;
    // choice_ stays empty unless OK ended the dialog.
    RunDialogInCode(owner, kRotatorDialogTitle, 236, 146, Proc, reinterpret_cast<LPARAM>(this));
    return choice_;
}

HWND RotatorDialog::Add(const wchar_t* windowClass, const std::string& text, DWORD style, int id, int x, int y,
                        int width, int height, DWORD exStyle)
{
    return AddDialogControl(dialog_, font_, windowClass, text, style, id, x, y, width, height, exStyle);
}

void RotatorDialog::AddTip(HWND control, const std::string& text)
{
    // The one tooltip window is created with the first tip, and every later control is added to it
    // as another tool.
    if (!tooltip_)
        tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, dialog_, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
    std::wstring tip = Wide(text);
    TTTOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    // The tool is keyed by the control's own handle, and the tooltip subclasses it so it sees the
    // control's mouse messages without relaying.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = dialog_;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = tip.data();
    SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void RotatorDialog::Create()
{
    // Every control gets the dialog's own font.
    font_ = reinterpret_cast<HFONT>(SendMessageW(dialog_, WM_GETFONT, 0, 0));
    const RotatorOptions options = ReadRotatorOptions(settings_);
    // Switched off, the rotator keeps its address for the next time.
    const std::string& stored = settings_.address.empty() ? settings_.keptAddress : settings_.address;
    const RotatorAddress address = ParseRotatorAddress(stored);
    // wasOn_ lets OK tell whether this dialog switches a running rotator off.
    wasOn_ = rotatorOn_ && !settings_.address.empty();
    keptAddress_ = settings_.keptAddress;
    // Stored limits outside the fields' ranges are clamped before they are shown, to 0..90 and
    // 0..180 degrees.
    minElevation_ = std::clamp(options.limits.minElevation, 0.0, 90.0);
    step_ = std::clamp(options.limits.step, 0.0, 180.0);

    // Any EN_CHANGE raised while the texts are set here must not cancel or clear anything; the
    // handler checks filling_.
    filling_ = true;
    constexpr DWORD label = SS_LEFT;
    constexpr DWORD edit = ES_AUTOHSCROLL | WS_TABSTOP;
    HWND on = Add(WC_BUTTONW, "Steer the rotator", BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, kIdRotatorOn, 7, 7, 200,
                  10);
    SendMessageW(on, BM_SETCHECK, settings_.address.empty() ? BST_UNCHECKED : BST_CHECKED, 0);
    Add(WC_STATICW, "&Host:", label, 0, 7, 24, 70, 8);
    // A stored address that does not parse is shown raw in the host field, so its text is not
    // lost; with nothing stored, the default host is offered.
    Add(WC_EDITW, address.ok() ? address.host : stored.empty() ? kDefaultHost : stored, edit, kIdRotatorHost, 82,
        22, 147, 12, WS_EX_CLIENTEDGE);
    // Across the whole row: the reason, when the host cannot be used.
    Add(WC_STATICW, "", label | SS_NOPREFIX, kIdRotatorHostProblem, 7, 37, 222, 8);
    ShowWindow(Item(kIdRotatorHostProblem), SW_HIDE);
    Add(WC_STATICW, "&Port:", label, 0, 7, 50, 70, 8);
    Add(WC_EDITW, std::to_string(address.ok() ? address.port : kDefaultPort), edit | ES_NUMBER, kIdRotatorPort, 82,
        48, 50, 12, WS_EX_CLIENTEDGE);
    HWND spin = Add(UPDOWN_CLASSW, "", UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS, 0, 132,
                    48, 10, 12);
    SendMessageW(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(Item(kIdRotatorPort)), 0);
    // The port spin box covers every valid port, 1 to 65535, and starts on the parsed port or
    // 4533.
    SendMessageW(spin, UDM_SETRANGE32, 1, 65535);
    SendMessageW(spin, UDM_SETPOS32, 0, address.ok() ? address.port : kDefaultPort);
    Add(WC_STATICW, "&Minimum elevation:", label, 0, 7, 66, 74, 8);
    Add(WC_EDITW, SettingNumberText(minElevation_), edit, kIdRotatorMinElevation, 82, 64, 50, 12, WS_EX_CLIENTEDGE);
    Add(WC_STATICW, "\xC2\xB0", label, 0, 134, 66, 10, 8);
    Add(WC_STATICW, "&Step:", label, 0, 7, 82, 70, 8);
    Add(WC_EDITW, SettingNumberText(step_), edit, kIdRotatorStep, 82, 80, 50, 12, WS_EX_CLIENTEDGE);
    Add(WC_STATICW, "\xC2\xB0", label, 0, 134, 82, 10, 8);
    HWND test = Add(WC_BUTTONW, "&Test", BS_PUSHBUTTON | WS_TABSTOP, kIdRotatorTest, 7, 100, 60, 14);
    AddTip(test, "Reads where the rotator points, with the host and port above");
    Add(WC_STATICW, "", label | SS_NOPREFIX, kIdRotatorTestResult, 82, 103, 147, 8);
    Add(WC_BUTTONW, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, IDOK, 125, 125, 50, 14);
    Add(WC_BUTTONW, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL, 179, 125, 50, 14);
    filling_ = false;
}

RotatorSettings RotatorDialog::Settings()
{
    // The degree fields are reread on every call; an unreadable text keeps the last good value.
    minElevation_ = DegreesValue(Item(kIdRotatorMinElevation), 90, 1, minElevation_);
    step_ = DegreesValue(Item(kIdRotatorStep), 180, 2, step_);
    RotatorSettings settings;
    if (SendMessageW(Item(kIdRotatorOn), BM_GETCHECK, 0, 0) == BST_CHECKED)
        settings.address = AddressText();
    else
        settings.keptAddress = HostProblemText().empty() ? AddressText() : keptAddress_;
    settings.minElevation = SettingNumberText(minElevation_);
    settings.step = SettingNumberText(step_);
    return settings;
}

std::string RotatorDialog::HostText() const
{
    std::string host = Trimmed(ControlText(Item(kIdRotatorHost)));
    // An IPv6 address typed with its brackets.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    return host;
}

std::string RotatorDialog::AddressText() const
{
    RotatorAddress address;
    address.host = HostText();
    BOOL read = FALSE;
    const UINT port = GetDlgItemInt(dialog_, kIdRotatorPort, &read, FALSE);
    // An unreadable port falls back to 4533; a read value is clamped, so 0 gives 1 and 70000 gives
    // 65535.
    address.port = static_cast<std::uint16_t>(read ? std::clamp<UINT>(port, 1, 65535) : kDefaultPort);
    return address.Shown();
}

std::string RotatorDialog::HostProblemText() const
{
    const std::string host = HostText();
    // An empty host gets its own prompt; otherwise an empty HostProblem result means the host is
    // usable and an empty string is returned.
    if (host.empty())
        return "Enter the host that rotctld runs on, such as localhost.";
    const std::string problem = HostProblem(host);
    return problem.empty() ? problem : "Host " + problem + ".";
}

// Returns true when the host is usable; otherwise shows the reason under the host and puts the
// focus there.
bool RotatorDialog::ShowHostProblem()
{
    const std::string problem = HostProblemText();
    HWND shown = Item(kIdRotatorHostProblem);
    SetWindowTextW(shown, Wide(problem).c_str());
    ShowWindow(shown, problem.empty() ? SW_HIDE : SW_SHOW);
    if (problem.empty())
        return true;
    SetFocus(Item(kIdRotatorHost));
    return false;
}

void RotatorDialog::FieldsChanged()
{
    // A result or a complaint about other fields would mislead.
    KillTimer(dialog_, kDebounceTimer);
    probe_.Cancel();
    SetResult("");
    SetWindowTextW(Item(kIdRotatorHostProblem), L"");
    ShowWindow(Item(kIdRotatorHostProblem), SW_HIDE);
}

void RotatorDialog::StartTest()
{
    // An unusable host is reported in the test result too, without starting the probe.
    if (!ShowHostProblem()) {
        ShowTest(false, "the host above cannot be used");
        return;
    }
    SetResult("testing\xE2\x80\xA6");
    // The address is rebuilt from the fields at this moment; the outcome arrives later through
    // onFinished.
    probe_.Start(ParseRotatorAddress(AddressText()), kTestTimeoutMs);
}

void RotatorDialog::ShowTest(bool ok, const std::string& text) { SetResult((ok ? "" : "failed: ") + text); }

void RotatorDialog::SetResult(const std::string& text)
{
    if (dialog_)
        SetWindowTextW(Item(kIdRotatorTestResult), Wide(text).c_str());
}

void RotatorDialog::ArmProbe(std::optional<RotatorTime> due)
{
    if (!dialog_)
        return;
    // No due time means the probe needs no more wake-ups.
    if (!due) {
        KillTimer(dialog_, kProbeTimer);
        return;
    }
    // The wait is rounded up to whole milliseconds, then kept between USER_TIMER_MINIMUM and one
    // minute; a due time already past gives the minimum, and one 90 s away gives 60000, after
    // which each tick re-arms from NextDue.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*due - RotatorClock::now()).count();
    SetTimer(dialog_, kProbeTimer, static_cast<UINT>(std::clamp<decltype(left)>(left, USER_TIMER_MINIMUM, 60000)),
             nullptr);
}

INT_PTR CALLBACK RotatorDialog::Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        // Messages before WM_INITDIALOG find no pointer and get FALSE.
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        reinterpret_cast<RotatorDialog*>(lParam)->dialog_ = dialog;
    }
    auto* self = reinterpret_cast<RotatorDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
    return self ? self->OnMessage(message, wParam, lParam) : FALSE;
}

INT_PTR RotatorDialog::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        Create();
        SetFocus(Item(kIdRotatorOn));
        // Returning FALSE keeps the dialog manager from moving the focus set just above.
        return FALSE; // the focus is set
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kIdRotatorHost:
        case kIdRotatorPort:
            if (HIWORD(wParam) == EN_CHANGE && !filling_)
                FieldsChanged();
            return TRUE;
        case kIdRotatorTest:
            // Each press restarts the same timer id, so a burst of presses starts one test 300 ms
            // after the last.
            if (HIWORD(wParam) == BN_CLICKED)
                SetTimer(dialog_, kDebounceTimer, kTestDebounceMs, nullptr);
            return TRUE;
        case IDOK: {
            // Off, a host that cannot be used is only not kept.
            const bool on = SendMessageW(Item(kIdRotatorOn), BM_GETCHECK, 0, 0) == BST_CHECKED;
            if (on && !ShowHostProblem())
                return TRUE;
            // The flag is true only when the rotator was steering at open and the box is now
            // unchecked.
            choice_ = RotatorChoice{Settings(), wasOn_ && !on};
            EndDialog(dialog_, IDOK);
            return TRUE;
        }
        case IDCANCEL:
            EndDialog(dialog_, IDCANCEL);
            return TRUE;
        default:
            return FALSE;
        }
    case WM_TIMER:
        if (wParam == kDebounceTimer) {
            KillTimer(dialog_, kDebounceTimer);
            StartTest();
        } else if (wParam == kProbeTimer) {
            KillTimer(dialog_, kProbeTimer);
            // The one-shot timer is killed first; the probe's next due time then arms it again or
            // leaves it off.
            probe_.Tick();
            ArmProbe(probe_.NextDue());
        }
        return TRUE;
    case WM_DESTROY:
        probe_.Cancel();
        KillTimer(dialog_, kDebounceTimer);
        KillTimer(dialog_, kProbeTimer);
        // Clearing dialog_ turns later probe callbacks into no-ops.
        dialog_ = nullptr;
        return FALSE;
    default:
        (void)lParam;
        return FALSE;
    }
}

} // namespace

std::optional<RotatorChoice> RunRotatorDialog(HWND owner, const RotatorSettings& settings, bool rotatorOn)
{
    // The dialog object lives only for this modal run; its address is what Proc stores in
    // DWLP_USER.
    auto dialog = std::make_unique<RotatorDialog>(settings, rotatorOn);
    return dialog->Run(owner);
}
