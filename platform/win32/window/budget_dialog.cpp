/*
 * Runs the link budget dialog, whose controls are created in code at WM_INITDIALOG on an empty
 * template and filled from the given settings. Each edit change or order change reads every field
 * through Typed and shows BudgetSummaryText for those values at the path's settings. filling_
 * stops the notifications sent while the controls are being made from doing so too early. OK
 * copies Typed into choice_, which Run returns; Cancel leaves it empty. Texts are kept as typed,
 * and only the order's list index is mapped back to a key through orderKeys_.
 */
#include "budget_dialog.h"

#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "budget_text.h"
#include "dialog_in_code.h"
#include "wide_text.h"

namespace {

// Text that is not valid UTF-8 is shown as empty.
std::wstring Wide(const std::string& text) { return WideFromUtf8(text).value_or(L""); }

// The order's choices: the key's text and what the list shows.
struct Order {
    const char* key;
    const char* shown;
};
// The list has no CBS_SORT, so each list index equals its position in orderKeys_.
constexpr Order kOrders[] = {{"view", "By time in common view"}, {"margin", "By margin"}};

class BudgetDialog {
public:
    BudgetDialog(const BudgetSettings& settings, const PathSettings& path) : settings_(settings), path_(path) {}

    std::optional<BudgetSettings> Run(HWND owner);

private:
    static INT_PTR CALLBACK Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR OnMessage(UINT message, WPARAM wParam);
    void Create();
    HWND Item(int id) const { return GetDlgItem(dialog_, id); }
    BudgetSettings Typed() const;
    void ShowStatus();

    BudgetSettings settings_;
    PathSettings path_;
    HWND dialog_ = nullptr;
    HFONT font_ = nullptr;
    bool filling_ = false;
    // The order's texts in the list: the two known ones, and a text of
    // neither kind as it stands, until another is chosen.
    std::vector<std::string> orderKeys_;
    std::optional<BudgetSettings> choice_;
};

std::optional<BudgetSettings> BudgetDialog::Run(HWND owner)
{
    // Blocks until EndDialog; choice_ is set only by OK.
    RunDialogInCode(owner, kBudgetDialogTitle, 250, 214, Proc, reinterpret_cast<LPARAM>(this));
    return choice_;
}

void BudgetDialog::Create()
{
    // Taken from the dialog, which has its template's font, and applied to each control made
    // below.
    font_ = reinterpret_cast<HFONT>(SendMessageW(dialog_, WM_GETFONT, 0, 0));
    filling_ = true;
    constexpr DWORD label = SS_LEFT;
    constexpr DWORD edit = ES_AUTOHSCROLL | WS_TABSTOP;
    auto add = [this](const wchar_t* windowClass, const std::string& text, DWORD style, int id, int x, int y,
                      int width, int height, DWORD exStyle = 0) {
        return AddDialogControl(dialog_, font_, windowClass, text, style, id, x, y, width, height, exStyle);
    };
    // Each label right before its field: its mnemonic leads there.
    const struct {
        const char* label;
        int id;
        // A reference into settings_, read only while Create runs.
        const std::string& text;
    } fields[] = {
        {"Transmitter &power (W):", kIdBudgetPower, settings_.txPowerW},
        {"Antenna &gain (dBi):", kIdBudgetGain, settings_.antGainDbi},
        {"D&X antenna gain (dBi):", kIdBudgetDxGain, settings_.dxAntGainDbi},
        {"&Noise figure (dB):", kIdBudgetNoiseFigure, settings_.noiseFigureDb},
        {"&Bandwidth (Hz):", kIdBudgetBandwidth, settings_.bandwidthHz},
        {"&Required S/N (dB):", kIdBudgetRequiredSnr, settings_.requiredSnrDb},
        {"&Losses (dB):", kIdBudgetLoss, settings_.linkLossDb},
        {"&Cross-section, size unknown (dBsm):", kIdBudgetCrossSection, settings_.rcsDbsm},
    };
    int y = 7;
    for (const auto& field : fields) {
        // Rows sit 16 units apart from y = 7. Each label is 2 units lower than its 12-unit edit so
        // that the texts line up.
        add(WC_STATICW, field.label, label, 0, 7, y + 2, 140, 8);
        add(WC_EDITW, field.text, edit, field.id, 150, y, 60, 12, WS_EX_CLIENTEDGE);
        // Each field takes at most 32 characters.
        SendMessageW(Item(field.id), EM_SETLIMITTEXT, 32, 0);
        y += 16;
    }
    add(WC_STATICW, "&Order:", label, 0, 7, y + 2, 140, 8);
    HWND order = add(WC_COMBOBOXW, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, kIdBudgetOrder, 150, y, 93, 60);
    for (const Order& o : kOrders) {
        orderKeys_.push_back(o.key);
        SendMessageW(order, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(o.shown).c_str()));
    }
    // A key of neither kind, for example "height", is added as a third entry that shows the key
    // itself, so it ends up selected at index 2.
    const auto known = std::find(orderKeys_.begin(), orderKeys_.end(), settings_.pathRank);
    if (known == orderKeys_.end()) {
        orderKeys_.push_back(settings_.pathRank);
        SendMessageW(order, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(settings_.pathRank).c_str()));
    }
    // Searched again after the append, so the key is always found.
    const auto current = std::find(orderKeys_.begin(), orderKeys_.end(), settings_.pathRank) - orderKeys_.begin();
    SendMessageW(order, CB_SETCURSEL, static_cast<WPARAM>(current), 0);
    // After eight rows y is 135, where the list sits. The status line then starts at 153 and ends
    // at 187, just above the buttons at 193.
    y += 18;
    // What the texts give, as they are typed: three lines hold the longest reason.
    add(WC_STATICW, "", label | SS_NOPREFIX, kIdBudgetDialogStatus, 7, y, 236, 34);
    add(WC_BUTTONW, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, IDOK, 139, 193, 50, 14);
    add(WC_BUTTONW, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL, 193, 193, 50, 14);
    filling_ = false;
    ShowStatus();
}

BudgetSettings BudgetDialog::Typed() const
{
    BudgetSettings typed;
    typed.txPowerW = ControlText(Item(kIdBudgetPower));
    typed.antGainDbi = ControlText(Item(kIdBudgetGain));
    typed.dxAntGainDbi = ControlText(Item(kIdBudgetDxGain));
    typed.noiseFigureDb = ControlText(Item(kIdBudgetNoiseFigure));
    typed.bandwidthHz = ControlText(Item(kIdBudgetBandwidth));
    typed.requiredSnrDb = ControlText(Item(kIdBudgetRequiredSnr));
    typed.linkLossDb = ControlText(Item(kIdBudgetLoss));
    typed.rcsDbsm = ControlText(Item(kIdBudgetCrossSection));
    const LRESULT chosen = SendMessageW(Item(kIdBudgetOrder), CB_GETCURSEL, 0, 0);
    // CB_ERR (-1), or any index outside the list, falls back to the order the dialog was opened
    // with.
    typed.pathRank = chosen >= 0 && static_cast<std::size_t>(chosen) < orderKeys_.size()
                         ? orderKeys_[static_cast<std::size_t>(chosen)]
                         : settings_.pathRank;
    return typed;
}

void BudgetDialog::ShowStatus()
{
    SetWindowTextW(Item(kIdBudgetDialogStatus), Wide(BudgetSummaryText(Typed(), path_)).c_str());
}

INT_PTR CALLBACK BudgetDialog::Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        reinterpret_cast<BudgetDialog*>(lParam)->dialog_ = dialog;
    }
    auto* self = reinterpret_cast<BudgetDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
    // Until WM_INITDIALOG has stored the pointer, there is no object and messages get FALSE.
    return self ? self->OnMessage(message, wParam) : FALSE;
}

INT_PTR BudgetDialog::OnMessage(UINT message, WPARAM wParam)
{
    switch (message) {
    case WM_INITDIALOG:
        Create();
        SetFocus(Item(kIdBudgetPower));
        // The power text is selected as a whole, so typing replaces it.
        SendMessageW(Item(kIdBudgetPower), EM_SETSEL, 0, -1);
        return FALSE; // the focus is set
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        // The eight edits have contiguous identifiers, 1311 to 1318.
        if (id >= kIdBudgetPower && id <= kIdBudgetCrossSection) {
            if (HIWORD(wParam) == EN_CHANGE && !filling_)
                ShowStatus();
            return TRUE;
        }
        if (id == kIdBudgetOrder) {
            if (HIWORD(wParam) == CBN_SELCHANGE && !filling_)
                ShowStatus();
            return TRUE;
        }
        if (id == IDOK) {
            choice_ = Typed();
            EndDialog(dialog_, IDOK);
            return TRUE;
        }
        if (id == IDCANCEL) {
            EndDialog(dialog_, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    }
    case WM_DESTROY:
        // The handle no longer names a window once it is destroyed.
        dialog_ = nullptr;
        return FALSE;
    default:
        return FALSE;
    }
}

} // namespace

std::optional<BudgetSettings> RunBudgetDialog(HWND owner, const BudgetSettings& settings, const PathSettings& path)
{
    BudgetDialog dialog(settings, path);
    return dialog.Run(owner);
}
