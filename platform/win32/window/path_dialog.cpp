#include "path_dialog.h"

#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "path_watch.h"
#include "dialog_in_code.h"
#include "wide_text.h"

namespace {

std::wstring Wide(const std::string& text) { return WideFromUtf8(text).value_or(L""); }

class PathDialog {
public:
    PathDialog(const PathSettings& settings, const StationState& state) : settings_(settings), state_(state) {}

    std::optional<PathSettings> Run(HWND owner);

private:
    static INT_PTR CALLBACK Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR OnMessage(UINT message, WPARAM wParam);
    void Create();
    HWND Add(const wchar_t* windowClass, const std::string& text, DWORD style, int id, int x, int y, int width,
             int height, DWORD exStyle = 0);
    HWND Item(int id) const { return GetDlgItem(dialog_, id); }
    PathSettings Typed() const;
    void ShowStatus();

    PathSettings settings_;
    const StationState& state_;
    HWND dialog_ = nullptr;
    HFONT font_ = nullptr;
    bool filling_ = false;
    // Left alone, the check box keeps the text it was given, even one that
    // is neither 0 nor 1: the line below says what is wrong with it.
    bool autoFollowTouched_ = false;
    std::optional<PathSettings> choice_;
};

std::optional<PathSettings> PathDialog::Run(HWND owner)
{
    RunDialogInCode(owner, kPathDialogTitle, 236, 148, Proc, reinterpret_cast<LPARAM>(this));
    return choice_;
}

HWND PathDialog::Add(const wchar_t* windowClass, const std::string& text, DWORD style, int id, int x, int y,
                     int width, int height, DWORD exStyle)
{
    return AddDialogControl(dialog_, font_, windowClass, text, style, id, x, y, width, height, exStyle);
}

void PathDialog::Create()
{
    font_ = reinterpret_cast<HFONT>(SendMessageW(dialog_, WM_GETFONT, 0, 0));
    filling_ = true;
    constexpr DWORD label = SS_LEFT;
    constexpr DWORD edit = ES_AUTOHSCROLL | WS_TABSTOP;
    // Each label right before its field: its mnemonic leads there.
    const struct {
        const char* label;
        int id;
        const std::string& text;
    } fields[] = {
        {"DX &locator:", kIdPathDxLocator, settings_.dxLocator},
        {"DX &height (m):", kIdPathDxHeight, settings_.dxAltitude},
        {"Lowest &elevation (\xC2\xB0):", kIdPathMinElevation, settings_.minElevation},
        {"&Frequency (MHz, 0 = none):", kIdPathFrequency, settings_.frequencyMHz},
    };
    int y = 7;
    for (const auto& field : fields) {
        Add(WC_STATICW, field.label, label, 0, 7, y + 2, 110, 8);
        Add(WC_EDITW, field.text, edit, field.id, 120, y, 70, 12, WS_EX_CLIENTEDGE);
        y += 16;
    }
    SendMessageW(Item(kIdPathDxLocator), EM_SETLIMITTEXT, 32, 0);
    HWND follow = Add(WC_BUTTONW, "&Auto-follow the best aircraft of the path", BS_AUTOCHECKBOX | WS_TABSTOP,
                      kIdPathAutoFollow, 7, y + 2, 222, 10);
    SendMessageW(follow, BM_SETCHECK, settings_.autoFollow == "1" ? BST_CHECKED : BST_UNCHECKED, 0);
    // What the texts give, as they are typed: three lines hold the longest reason.
    Add(WC_STATICW, "", label | SS_NOPREFIX, kIdPathDialogStatus, 7, y + 18, 222, 26);
    Add(WC_BUTTONW, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, IDOK, 125, 127, 50, 14);
    Add(WC_BUTTONW, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL, 179, 127, 50, 14);
    filling_ = false;
    ShowStatus();
}

PathSettings PathDialog::Typed() const
{
    PathSettings typed;
    typed.dxLocator = ControlText(Item(kIdPathDxLocator));
    typed.dxAltitude = ControlText(Item(kIdPathDxHeight));
    typed.minElevation = ControlText(Item(kIdPathMinElevation));
    typed.frequencyMHz = ControlText(Item(kIdPathFrequency));
    const bool checked = SendMessageW(Item(kIdPathAutoFollow), BM_GETCHECK, 0, 0) == BST_CHECKED;
    typed.autoFollow = autoFollowTouched_ ? (checked ? "1" : "0") : settings_.autoFollow;
    return typed;
}

void PathDialog::ShowStatus()
{
    // A watch of its own, with no aircraft: the running one changes only at OK.
    PathWatch scratch;
    scratch.Configure(Typed());
    scratch.Update(state_, {}, 0);
    SetWindowTextW(Item(kIdPathDialogStatus), Wide(scratch.StatusText()).c_str());
}

INT_PTR CALLBACK PathDialog::Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        reinterpret_cast<PathDialog*>(lParam)->dialog_ = dialog;
    }
    auto* self = reinterpret_cast<PathDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
    return self ? self->OnMessage(message, wParam) : FALSE;
}

INT_PTR PathDialog::OnMessage(UINT message, WPARAM wParam)
{
    switch (message) {
    case WM_INITDIALOG:
        Create();
        SetFocus(Item(kIdPathDxLocator));
        SendMessageW(Item(kIdPathDxLocator), EM_SETSEL, 0, -1);
        return FALSE; // the focus is set
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kIdPathDxLocator:
        case kIdPathDxHeight:
        case kIdPathMinElevation:
        case kIdPathFrequency:
            if (HIWORD(wParam) == EN_CHANGE && !filling_)
                ShowStatus();
            return TRUE;
        case kIdPathAutoFollow:
            if (HIWORD(wParam) == BN_CLICKED && !filling_) {
                autoFollowTouched_ = true;
                ShowStatus();
            }
            return TRUE;
        case IDOK:
            choice_ = Typed();
            EndDialog(dialog_, IDOK);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog_, IDCANCEL);
            return TRUE;
        default:
            return FALSE;
        }
    case WM_DESTROY:
        dialog_ = nullptr;
        return FALSE;
    default:
        return FALSE;
    }
}

} // namespace

std::optional<PathSettings> RunPathDialog(HWND owner, const PathSettings& settings, const StationState& state)
{
    PathDialog dialog(settings, state);
    return dialog.Run(owner);
}
