/*
 * Builds the DX station dialog in code and hands back the settings exactly as typed. Run passes
 * the object itself through RunDialogInCode; Proc stores that pointer at WM_INITDIALOG, and from
 * then on OnMessage adds the controls (Create) and handles their notifications. Each edit change,
 * and each click of the check box, reconfigures a private PathWatch from Typed() so the status
 * lines show what the texts would give. OK copies Typed() into choice_, which Run returns once the
 * modal loop ends; Cancel leaves choice_ empty.
 */
#include "path_dialog.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

#include "dialog_in_code.h"
#include "horizon_text.h"
#include "path_watch.h"
#include "wide_text.h"

namespace {

// Text that does not convert from UTF-8 is shown as empty.
std::wstring Wide(const std::string& text) { return WideFromUtf8(text).value_or(L""); }

class PathDialog {
public:
    // The settings are copied, while the station state is only referenced, so `state` must outlive
    // the dialog; RunPathDialog keeps both alive for the whole modal run.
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
    // The system's file chooser for a horizon field; the field takes the
    // file chosen.
    void Browse(int field, const wchar_t* title);

    PathSettings settings_;
    // Read by every status update while the dialog is open.
    const StationState& state_;
    HWND dialog_ = nullptr;
    HFONT font_ = nullptr;
    // True while Create adds the controls, so that their notifications do not recompute the status
    // before every field exists.
    bool filling_ = false;
    // Left alone, the check box keeps the text it was given, even one that
    // is neither 0 nor 1: the line below says what is wrong with it.
    bool autoFollowTouched_ = false;
    // Set only by OK; it stays empty when the dialog is cancelled or closed.
    std::optional<PathSettings> choice_;
    // Reads a horizon file again only when its name or the file changes.
    PathWatch preview_;
};

// The 300 by 222 size fits the layout in Create: Cancel ends at x 293 (243 + 50) and y 217 (203 +
// 14).
std::optional<PathSettings> PathDialog::Run(HWND owner)
{
    RunDialogInCode(owner, kPathDialogTitle, 300, 222, Proc, reinterpret_cast<LPARAM>(this));
    return choice_;
}

HWND PathDialog::Add(const wchar_t* windowClass, const std::string& text, DWORD style, int id, int x, int y,
                     int width, int height, DWORD exStyle)
{
    return AddDialogControl(dialog_, font_, windowClass, text, style, id, x, y, width, height, exStyle);
}

void PathDialog::Create()
{
    // The controls take the dialog's own font, so they match its metrics.
    font_ = reinterpret_cast<HFONT>(SendMessageW(dialog_, WM_GETFONT, 0, 0));
    filling_ = true;
    constexpr DWORD label = SS_LEFT;
    constexpr DWORD edit = ES_AUTOHSCROLL | WS_TABSTOP;
    // Each label right before its field: its mnemonic leads there.
    const struct {
        const char* label;
        int id;
        // A reference into settings_, so each edit starts with the stored text.
        const std::string& text;
    } fields[] = {
        {"DX &locator:", kIdPathDxLocator, settings_.dxLocator},
        {"DX &height (m):", kIdPathDxHeight, settings_.dxAltitude},
        {"Lowest &elevation (\xC2\xB0):", kIdPathMinElevation, settings_.minElevation},
        {"&Frequency (MHz, 0 = none):", kIdPathFrequency, settings_.frequencyMHz},
    };
    // Rows are 16 units apart: the four fields sit at y 7, 23, 39 and 55, the check box at 73, the
    // two file rows at 87 and 103, and refraction at 119.
    int y = 7;
    for (const auto& field : fields) {
        Add(WC_STATICW, field.label, label, 0, 7, y + 2, 110, 8);
        Add(WC_EDITW, field.text, edit, field.id, 120, y, 70, 12, WS_EX_CLIENTEDGE);
        y += 16;
    }
    // The locator field accepts at most 32 characters.
    SendMessageW(Item(kIdPathDxLocator), EM_SETLIMITTEXT, 32, 0);
    HWND follow = Add(WC_BUTTONW, "&Auto-follow the best aircraft of the path", BS_AUTOCHECKBOX | WS_TABSTOP,
                      kIdPathAutoFollow, 7, y + 2, 222, 10);
    // Only the exact text "1" shows as checked; any other text shows as unchecked but is kept as
    // given until the box is clicked.
    SendMessageW(follow, BM_SETCHECK, settings_.autoFollow == "1" ? BST_CHECKED : BST_UNCHECKED, 0);
    y += 16;
    const struct {
        const char* label;
        int id;
        const std::string& text;
        const char* button;
        int browse;
    } files[] = {
        {"Ho&rizon file:", kIdPathHorizon, settings_.horizon, "&Browse...", kIdPathHorizonBrowse},
        {"DX hori&zon file:", kIdPathDxHorizon, settings_.dxHorizon, "Bro&wse...", kIdPathDxHorizonBrowse},
    };
    for (const auto& file : files) {
        Add(WC_STATICW, file.label, label, 0, 7, y + 2, 110, 8);
        Add(WC_EDITW, file.text, edit, file.id, 120, y, 118, 12, WS_EX_CLIENTEDGE);
        Add(WC_BUTTONW, file.button, BS_PUSHBUTTON | WS_TABSTOP, file.browse, 242, y - 1, 51, 14);
        y += 16;
    }
    Add(WC_STATICW, "Refraction &k (1 = none):", label, 0, 7, y + 2, 110, 8);
    Add(WC_EDITW, settings_.refraction, edit, kIdPathRefraction, 120, y, 70, 12, WS_EX_CLIENTEDGE);
    y += 18;
    // What the texts give, as they are typed: the path's line, then each
    // horizon's, each of which may take two lines.
    Add(WC_STATICW, "", label | SS_NOPREFIX, kIdPathDialogStatus, 7, y, 286, 201 - y);
    Add(WC_BUTTONW, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, IDOK, 189, 203, 50, 14);
    Add(WC_BUTTONW, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL, 243, 203, 50, 14);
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
    // An untouched check box hands back the original text unchanged, even one that is neither "0"
    // nor "1".
    typed.autoFollow = autoFollowTouched_ ? (checked ? "1" : "0") : settings_.autoFollow;
    typed.horizon = ControlText(Item(kIdPathHorizon));
    typed.dxHorizon = ControlText(Item(kIdPathDxHorizon));
    typed.refraction = ControlText(Item(kIdPathRefraction));
    return typed;
}

void PathDialog::ShowStatus()
{
    // A watch of its own, with no aircraft: the running one changes only at OK.
    preview_.Configure(Typed());
    // An empty aircraft list and time 0 make the preview describe only the path and the horizon
    // files.
    preview_.Update(state_, {}, 0);
    std::wstring text = Wide(PathDialogSummary(preview_));
    // A static control breaks lines at CR LF.
    for (std::size_t at = text.find(L'\n'); at != std::wstring::npos; at = text.find(L'\n', at + 2))
        text.insert(at, 1, L'\r');
    SetWindowTextW(Item(kIdPathDialogStatus), text.c_str());
}

void PathDialog::Browse(int field, const wchar_t* title)
{
    std::wstring path = WideFromUtf8(ControlText(Item(field))).value_or(L"");
    // The buffer holds at least 1024 characters, or one more than the current name so it fits with
    // its terminator; for example, a 10-character name gives 1024 and a 2000-character name gives
    // 2001.
    path.resize(std::max<std::size_t>(path.size() + 1, 1024), L'\0');
    OPENFILENAMEW open{};
    open.lStructSize = sizeof open;
    open.hwndOwner = dialog_;
    // Each pair is a description and a pattern; the literal's implicit terminator adds the final
    // null that ends the list.
    open.lpstrFilter = L"Horizon profiles (*.hrz;*.txt;*.csv)\0*.hrz;*.txt;*.csv\0All files (*.*)\0*.*\0";
    open.lpstrFile = path.data();
    open.nMaxFile = static_cast<DWORD>(path.size());
    open.lpstrTitle = title;
    // The current folder is the settings file's: the chooser leaves it be.
    open.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    // If the chooser is cancelled or fails, the field keeps its text.
    if (!GetOpenFileNameW(&open))
        return;
    // The chooser writes a null-terminated name into the padded buffer, so the string is cut back
    // at the first null.
    path.resize(std::wcslen(path.c_str()));
    // Setting the text raises EN_CHANGE, which refreshes the status through OnMessage.
    SetWindowTextW(Item(field), path.c_str());
}

INT_PTR CALLBACK PathDialog::Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Messages that arrive before WM_INITDIALOG find no stored pointer and get FALSE.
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
        // Selects all of the locator so that typing replaces it.
        SendMessageW(Item(kIdPathDxLocator), EM_SETSEL, 0, -1);
        return FALSE; // the focus is set
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kIdPathDxLocator:
        case kIdPathDxHeight:
        case kIdPathMinElevation:
        case kIdPathFrequency:
        case kIdPathHorizon:
        case kIdPathDxHorizon:
        case kIdPathRefraction:
            // Only EN_CHANGE matters here; focus and other edit notifications are consumed without
            // effect.
            if (HIWORD(wParam) == EN_CHANGE && !filling_)
                ShowStatus();
            return TRUE;
        case kIdPathHorizonBrowse:
            if (HIWORD(wParam) == BN_CLICKED)
                Browse(kIdPathHorizon, L"Your station's horizon profile");
            return TRUE;
        case kIdPathDxHorizonBrowse:
            if (HIWORD(wParam) == BN_CLICKED)
                Browse(kIdPathDxHorizon, L"The DX station's horizon profile");
            return TRUE;
        case kIdPathAutoFollow:
            if (HIWORD(wParam) == BN_CLICKED && !filling_) {
                // Set once and never cleared: a box clicked twice hands back "0" or "1" rather
                // than the original text.
                autoFollowTouched_ = true;
                ShowStatus();
            }
            return TRUE;
        case IDOK:
            // Read before EndDialog, while the controls still exist.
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
        // Clears the handle so it is never used after the window is gone.
        dialog_ = nullptr;
        return FALSE;
    default:
        return FALSE;
    }
}

} // namespace

// The dialog object lives on this stack frame for the whole modal run, which is what the pointer
// in DWLP_USER relies on.
std::optional<PathSettings> RunPathDialog(HWND owner, const PathSettings& settings, const StationState& state)
{
    PathDialog dialog(settings, state);
    return dialog.Run(owner);
}
