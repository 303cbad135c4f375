// The native main window under wine: what it shows at start, where its
// components sit before and after a resize, the Tab order, the status bar's
// panels, and that its events reach the station (typing, clicks, Enter,
// close). Runs in a fresh folder: the settings file is made there.

#include <windows.h>

#include <commctrl.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "main_window.h"
#include "message_pump.h"
#include "rotator_link.h"
#include "window_ids.h"

namespace {

int failures = 0;

void Check(bool ok, const std::string& what)
{
    if (!ok) {
        ++failures;
        std::printf("FAILED: %s\n", what.c_str());
    }
}

std::string Printable(const std::string& text)
{
    std::string shown;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte > 126) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            shown += hex;
        } else {
            shown += c;
        }
    }
    return shown;
}

void CheckText(const std::string& got, const std::string& wanted, const std::string& what)
{
    Check(got == wanted, what + ": got \"" + Printable(got) + "\", wanted \"" + Printable(wanted) + "\"");
}

std::string Text(HWND window)
{
    std::string text(static_cast<std::size_t>(GetWindowTextLengthA(window)) + 1, '\0');
    text.resize(static_cast<std::size_t>(GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

void Pump(int ms) { WaitPumping(ms, PumpEvents::All); }

HWND FindTooltip(HWND form)
{
    struct Search {
        HWND form;
        HWND found;
    } search{form, nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            char name[64] = {};
            GetClassNameA(window, name, sizeof name);
            if (lstrcmpiA(name, TOOLTIPS_CLASSA) == 0 && GetWindow(window, GW_OWNER) == s->form) {
                s->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The hint the tooltip shows for a control; nothing when it has none.
bool Hint(HWND tooltip, HWND control, std::string& hint)
{
    char text[256] = {};
    TTTOOLINFOA tool{};
    tool.cbSize = TTTOOLINFOA_V2_SIZE;
    tool.hwnd = GetParent(control);
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = text;
    if (!SendMessageA(tooltip, TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&tool)))
        return false;
    tool.lpszText = text;
    SendMessageA(tooltip, TTM_GETTEXTA, sizeof text, reinterpret_cast<LPARAM>(&tool));
    hint = text;
    return true;
}

// The rotator's indicator: its mark, and a tooltip over exactly its part
// with the full status and how to open the dialog; the dialog is in the
// system menu too, for the keyboard.
// The system menu's command of the entry with this text; 0 when none has it.
UINT MenuCommand(HMENU menu, const char* text)
{
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        char entry[64] = {};
        GetMenuStringA(menu, static_cast<UINT>(i), entry, sizeof entry, MF_BYPOSITION);
        if (std::string(entry) == text)
            return GetMenuItemID(menu, i);
    }
    return 0;
}

// The service's indicator is part 2, the receiver's part 3 (no room while
// no receiver is beside the service), the rotator's part 4.
constexpr int kRotatorPart = 4;

void CheckRotatorIndicator(HWND tooltip, HWND status)
{
    char mark[64] = {};
    SendMessageA(status, SB_GETTEXTA, kRotatorPart, reinterpret_cast<LPARAM>(mark));
    CheckText(mark, "ROT", "the rotator indicator's mark");
    RECT part{};
    SendMessageA(status, SB_GETRECT, kRotatorPart, reinterpret_cast<LPARAM>(&part));
    char text[512] = {};
    TTTOOLINFOA tool{};
    tool.cbSize = TTTOOLINFOA_V2_SIZE;
    tool.hwnd = status;
    tool.uId = kRotatorPart;
    tool.lpszText = text;
    SendMessageA(tooltip, TTM_GETTEXTA, sizeof text, reinterpret_cast<LPARAM>(&tool));
    CheckText(text, "Rotator: off\nDouble-click to set up the rotator.", "the rotator indicator's tooltip");
    tool.lpszText = text;
    Check(SendMessageA(tooltip, TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&tool)) &&
              EqualRect(&tool.rect, &part) != FALSE,
          "the rotator tooltip covers its part");
    HWND form = GetParent(status);
    const UINT command = MenuCommand(GetSystemMenu(form, FALSE), "&Rotator...");
    Check(command != 0, "the system menu has a rotator entry");

    // Both ways open the dialog; a timer inside its modal loop cancels it.
    static int opened = 0;
    const auto cancel = [](HWND, UINT, UINT_PTR, DWORD) {
        if (HWND dialog = FindWindowW(L"#32770", L"Rotator")) {
            ++opened;
            EndDialog(dialog, IDCANCEL);
        }
    };
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, cancel);
    const POINT inside{(part.left + part.right) / 2, (part.top + part.bottom) / 2};
    SendMessageA(status, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(inside.x, inside.y));
    Check(opened == 1, "a double click on the indicator opened the rotator dialog");
    SendMessageA(form, WM_SYSCOMMAND, command, 0);
    Check(opened == 2, "the system menu's entry opened the rotator dialog");
    KillTimer(nullptr, timer);
}

RECT PlaceInParent(HWND control)
{
    RECT place;
    GetWindowRect(control, &place);
    MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
    return place;
}

std::string Describe(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + "x" +
           std::to_string(r.bottom - r.top);
}

void CheckPlace(HWND control, int left, int top, int width, int height, const std::string& what)
{
    const RECT place = PlaceInParent(control);
    const RECT wanted{left, top, left + width, top + height};
    Check(EqualRect(&place, &wanted) != FALSE, what + ": at " + Describe(place) + ", wanted " + Describe(wanted));
}

void ResizeClient(HWND form, int width, int height)
{
    RECT frame{0, 0, width, height};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrA(form, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrA(form, GWL_EXSTYLE)));
    SetWindowPos(form, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Pump(20);
}

void Type(HWND edit, const std::string& text)
{
    SendMessageA(edit, EM_SETSEL, 0, -1);
    for (const char c : text)
        SendMessageA(edit, WM_CHAR, static_cast<unsigned char>(c), 1);
}

void Click(HWND control, int x, int y, UINT message = WM_LBUTTONDOWN)
{
    SendMessageA(control, message, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageA(control, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

std::string FileText(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Answers the error box that a close shows, from a thread of its own (the
// box is modal), and keeps its text.
class ErrorBoxWatcher {
public:
    ErrorBoxWatcher()
        : thread_([this] {
              for (int tries = 0; tries < 500 && !stop_; ++tries) {
                  if (HWND box = FindWindowA("#32770", "Avistrel")) {
                      EnumChildWindows(box, KeepStaticText, reinterpret_cast<LPARAM>(&text_));
                      PostMessageA(box, WM_COMMAND, IDOK, 0);
                      return;
                  }
                  Sleep(20);
              }
          })
    {
    }
    ~ErrorBoxWatcher()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    // Waits for the box at most 10 s.
    std::string Shown()
    {
        thread_.join();
        return text_;
    }

private:
    static BOOL CALLBACK KeepStaticText(HWND child, LPARAM text)
    {
        char name[32] = {};
        GetClassNameA(child, name, sizeof name);
        if (lstrcmpiA(name, "Static") == 0)
            *reinterpret_cast<std::string*>(text) += ::Text(child);
        return TRUE;
    }

    std::atomic<bool> stop_{false};
    std::string text_;
    std::thread thread_;
};

struct Placed {
    int id;
    const char* name;
    int left, top, width, height;
    const char* text; // after the creation handler, without a settings file
};

// The window as the operator first sees it, client coordinates of its
// parent (the form, or Panel1 for Label7 and Edit7).
constexpr Placed kStartLayout[] = {
    {kIdLabel1, "Label1", 16, 17, 44, 13, "QTH Lat:"},
    {kIdEdit1, "Edit1", 64, 15, 52, 21, "46.0"},
    {kIdLabel2, "Label2", 128, 17, 47, 13, "QTH Lon:"},
    {kIdEdit2, "Edit2", 180, 15, 52, 21, "11.0"},
    {kIdLabel4, "Label4", 248, 17, 41, 13, "QTH Alt:"},
    {kIdEdit4, "Edit4", 294, 15, 45, 21, "650"},
    {kIdLabel6, "Label6", 359, 17, 47, 13, "Scatter P:"},
    {kIdEdit6, "Edit6", 412, 15, 45, 21, "jn56tr"},
    {kIdLabel3, "Label3", 472, 17, 36, 13, "Radius:"},
    {kIdEdit3, "Edit3", 515, 15, 45, 21, "0.7"},
    {kIdPanel1, "Panel1", 576, 10, 95, 30, "P1"},
    {kIdLabel7, "Label7", 8, 8, 45, 13, "Track Nr:"},
    {kIdEdit7, "Edit7", 64, 5, 27, 21, "0"},
    {kIdMemo2, "Memo2", 16, 48, 657, 150, ""},
    {kIdMemo1, "Memo1", 16, 213, 658, 124, ""},
    {kIdStatusBar1, "StatusBar1", 0, 344, 687, 27, ""},
};

// The width of `text` in the font `control` draws with.
int TextWidthIn(HWND control, const std::string& text)
{
    HDC dc = GetDC(control);
    HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, previous);
    ReleaseDC(control, dc);
    return static_cast<int>(size.cx);
}

// Whatever font stands in for MS Sans Serif, every label shows its whole
// text on one line.
void CheckLabelsFit(TForm1& form)
{
    for (const int id : {kIdLabel1, kIdLabel2, kIdLabel4, kIdLabel6, kIdLabel3, kIdLabel7}) {
        HWND label = form.Control(id);
        const std::string text = Text(label);
        RECT client{};
        GetClientRect(label, &client);
        const int width = TextWidthIn(label, text);
        Check((GetWindowLongPtrA(label, GWL_STYLE) & SS_TYPEMASK) == SS_LEFTNOWORDWRAP,
              "label \"" + text + "\" does not wrap");
        Check(width > 0 && width <= client.right,
              "label \"" + text + "\" fits: " + std::to_string(width) + " px of text in " +
                  std::to_string(client.right));
    }
}

// The status bar's parts, measured in its font: `parts` in all, panel 1 at
// least 150 px and its text's width, panel 0 at most 450, each indicator at
// least 12 px and its mark's width (after the square of a state), the last
// part to the end.
void CheckStatusBarWidths(HWND status, int parts)
{
    int edges[16] = {};
    const auto got = SendMessageA(status, SB_GETPARTS, std::size(edges), reinterpret_cast<LPARAM>(edges));
    RECT bar{};
    GetClientRect(status, &bar);
    std::string list;
    for (int i = 0; i < got; ++i)
        list += " " + std::to_string(edges[i]);
    Check(got == parts && edges[got - 1] == -1, "status bar parts:" + list);
    if (got != parts)
        return;
    edges[got - 1] = bar.right;
    const auto partText = [status](int part) {
        char text[512] = {};
        SendMessageA(status, SB_GETTEXTA, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(text));
        return std::string(text);
    };
    Check(edges[0] > 0 && edges[0] <= 450, "panel 0 yields, at most 450 px:" + list);
    const int panel1 = edges[1] - edges[0];
    Check(panel1 >= 150 && panel1 >= TextWidthIn(status, partText(1)) + 6,
          "panel 1 has " + std::to_string(panel1) + " px for \"" + partText(1) + "\":" + list);
    for (int part = 2; part < got; ++part) {
        const int width = edges[part] - edges[part - 1];
        // A state's square is drawn as tall as the part (wine) or 16 px
        // (Windows), in front of the mark.
        const bool square = SendMessageA(status, SB_GETICON, static_cast<WPARAM>(part), 0) != 0;
        RECT bounds{};
        SendMessageA(status, SB_GETRECT, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(&bounds));
        const int squareWidth = square ? std::max<int>(16, bounds.bottom - bounds.top) : 0;
        // An indicator with nothing to show (a receiver not in use) has no room.
        if (partText(part).empty() && !square) {
            Check(width == 0, "indicator " + std::to_string(part) + " without a mark has " + std::to_string(width) +
                                  " px:" + list);
            continue;
        }
        const int wanted = TextWidthIn(status, partText(part)) + 6 + squareWidth;
        Check(width >= 12 && width >= wanted, "indicator " + std::to_string(part) + " \"" + partText(part) +
                                                  "\" has " + std::to_string(width) + " px, needs " +
                                                  std::to_string(wanted) + ":" + list);
    }
}

void CheckStart(TForm1& form)
{
    HWND window = form.Window();
    CheckText(Text(window), "Avistrel   [tarvok]", "caption at start");
    RECT client;
    GetClientRect(window, &client);
    Check(client.right == 687 && client.bottom == 371, "client area " + Describe(client));

    for (const Placed& placed : kStartLayout) {
        HWND control = form.Control(placed.id);
        Check(control != nullptr, std::string(placed.name) + " exists");
        if (!control)
            continue;
        CheckPlace(control, placed.left, placed.top, placed.width, placed.height, placed.name);
        CheckText(Text(control), placed.text, std::string(placed.name) + " text");
    }
    Check(GetParent(form.Control(kIdEdit7)) == form.Control(kIdPanel1), "Edit7 sits on Panel1");

    // Exactly four components show hints.
    HWND tooltip = FindTooltip(window);
    Check(tooltip != nullptr, "the window has a tooltip control");
    const struct {
        int id;
        const char* hint;
    } hints[] = {
        {kIdEdit6, "46.7292/11.6250"}, // the default locator, converted at creation
        {kIdEdit3, "ScatterPoint Radius"},
        {kIdMemo2, "ondBclick = select track!"},
        {kIdMemo1, "onclick = datarequest!"},
    };
    for (const auto& [id, wanted] : hints) {
        std::string hint;
        Check(Hint(tooltip, form.Control(id), hint), "control " + std::to_string(id) + " has a hint");
        CheckText(hint, wanted, "hint of control " + std::to_string(id));
    }
    for (const int id : {kIdEdit1, kIdEdit2, kIdEdit4, kIdEdit7, kIdLabel1, kIdPanel1, kIdStatusBar1}) {
        std::string hint;
        Check(!Hint(tooltip, form.Control(id), hint), "control " + std::to_string(id) + " shows no hint");
    }

    // The service's, the receiver's (none here: no room), the rotator's and
    // the DX station's indicators at the end show marks; panel 1 has its
    // room before them, panel 0 yields.
    HWND status = form.Control(kIdStatusBar1);
    CheckStatusBarWidths(status, 6);
    {
        char mark[64] = {};
        SendMessageA(status, SB_GETTEXTA, 2, reinterpret_cast<LPARAM>(mark));
        CheckText(mark, "OS", "the service indicator's mark");
        // The full text is the indicator's tooltip, for the eye and for
        // screen readers.
        char text[512] = {};
        TTTOOLINFOA tool{};
        tool.cbSize = TTTOOLINFOA_V2_SIZE;
        tool.hwnd = status;
        tool.uId = 2;
        tool.lpszText = text;
        SendMessageA(tooltip, TTM_GETTEXTA, sizeof text, reinterpret_cast<LPARAM>(&tool));
        // Ending with the day's budget; the message gives its first 79
        // characters only.
        const std::string whole = "OpenSky: anonymous: 400 credits a day\nA day's 400 credits last 1 h 6 min: 1 credit "
                                  "a query every 10 s\nDouble-click for the account dialog.";
        Check(std::strlen(text) >= 79, "the service indicator's tooltip holds the budget");
        CheckText(text, whole.substr(0, std::strlen(text)), "the service indicator's tooltip");
        RECT part{};
        tool.lpszText = text;
        Check(SendMessageA(tooltip, TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&tool)) &&
                  SendMessageA(status, SB_GETRECT, 2, reinterpret_cast<LPARAM>(&part)) && EqualRect(&tool.rect, &part),
              "the service indicator's tooltip covers its panel");
        // The keyboard's way to the account dialog: the system menu.
        Check(MenuCommand(GetSystemMenu(window, FALSE), "&Account...") != 0, "the system menu has an account entry");
    }
    CheckRotatorIndicator(tooltip, status);
    for (int panel = 0; panel < 2; ++panel) {
        char text[256] = {};
        SendMessageA(status, SB_GETTEXTA, static_cast<WPARAM>(panel), reinterpret_cast<LPARAM>(text));
        CheckText(text, "", "status panel " + std::to_string(panel) + " at start");
    }
    CheckLabelsFit(form);
    // A published value longer than the first width: panel 1 widens for
    // it, panel 0 yielding.
    form.SetStatusText(1, "DDE= DLH4PA/273.4/12.5/-1.2345/10668/230.1/NNE/DLH4PA-12345");
    CheckStatusBarWidths(status, 6);
    form.SetStatusText(1, "");
    CheckStatusBarWidths(status, 6);

    // Tab: the five fields in their order, the track number, round again;
    // the lists are no tab stops.
    const int order[] = {kIdEdit1, kIdEdit2, kIdEdit4, kIdEdit6, kIdEdit3, kIdEdit7, kIdEdit1};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        HWND next = GetNextDlgTabItem(window, form.Control(order[i]), FALSE);
        Check(next == form.Control(order[i + 1]),
              "Tab after " + std::to_string(order[i]) + " goes to " + std::to_string(GetDlgCtrlID(next)) +
                  ", wanted " + std::to_string(order[i + 1]));
    }
    for (const int id : {kIdMemo1, kIdMemo2})
        Check((GetWindowLongPtrA(form.Control(id), GWL_STYLE) & WS_TABSTOP) == 0, "a list is no tab stop");
    Check((GetWindowLongPtrA(form.Control(kIdMemo1), GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL)) ==
              (WS_HSCROLL | WS_VSCROLL),
          "the raw-data list has both scroll bars");
    Check((GetWindowLongPtrA(form.Control(kIdMemo2), GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL)) == WS_VSCROLL,
          "the track list has a vertical scroll bar only");

    auto font = reinterpret_cast<HFONT>(SendMessageA(form.Control(kIdEdit1), WM_GETFONT, 0, 0));
    LOGFONTA look{};
    Check(font && GetObjectA(font, sizeof look, &look) == sizeof look && look.lfHeight == -11 &&
              std::string(look.lfFaceName) == "MS Sans Serif",
          "font MS Sans Serif, 11 pixels");
}

void CheckAnchors(TForm1& form)
{
    ResizeClient(form.Window(), 787, 421);
    CheckPlace(form.Control(kIdMemo2), 16, 48, 757, 200, "track list after growing");
    CheckPlace(form.Control(kIdMemo1), 16, 263, 758, 124, "raw-data list after growing");
    CheckPlace(form.Control(kIdPanel1), 676, 10, 95, 30, "panel after growing");
    CheckPlace(form.Control(kIdStatusBar1), 0, 394, 787, 27, "status bar after growing");
    CheckPlace(form.Control(kIdEdit3), 515, 15, 45, 21, "radius field after growing");
    CheckPlace(form.Control(kIdEdit7), 64, 5, 27, 21, "track number on its panel after growing");
    ResizeClient(form.Window(), 687, 371);
    CheckPlace(form.Control(kIdMemo2), 16, 48, 657, 150, "track list back at the first size");
    CheckPlace(form.Control(kIdMemo1), 16, 213, 658, 124, "raw-data list back at the first size");
}

void CheckFieldsReachTheStation(TForm1& form)
{
    StationState& state = form.station().state;
    HWND tooltip = FindTooltip(form.Window());

    // Typing a locator: converted when the sixth character arrives.
    Type(form.Control(kIdEdit6), "io91w");
    std::string hint;
    Hint(tooltip, form.Control(kIdEdit6), hint);
    CheckText(hint, "46.7292/11.6250", "locator hint after five characters");
    SendMessageA(form.Control(kIdEdit6), WM_CHAR, 'm', 1);
    Hint(tooltip, form.Control(kIdEdit6), hint);
    CheckText(hint, "51.5208/359.8750", "locator hint after typing io91wm");
    Check(state.ScatterLon == 359.875, "scatter longitude of io91wm");

    Type(form.Control(kIdEdit1), "46,5");
    Check(state.QthLat == 46, "46,5 typed into Edit1 stores 46");

    // The program setting a text runs the change handler once, and not at
    // all when the text stays the same.
    form.SetFieldText(Field::Edit2, "12.5");
    Check(state.QthLon == 12.5, "a text set by the program reaches Edit2Change");
    CheckText(Text(form.Control(kIdEdit2)), "12.5", "Edit2 shows the text set");
    state.QthLon = 99;
    form.SetFieldText(Field::Edit2, "12.5");
    Check(state.QthLon == 99, "setting the same text again runs no change handler");
    form.SetFieldText(Field::Edit2, "11.0");
}

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string StatusText(TForm1& form, int panel)
{
    char text[256] = {};
    SendMessageA(form.Control(kIdStatusBar1), SB_GETTEXTA, static_cast<WPARAM>(panel), reinterpret_cast<LPARAM>(text));
    return text;
}

void DoubleClickLine(HWND list, int line)
{
    const auto lineStart = SendMessageA(list, EM_LINEINDEX, static_cast<WPARAM>(line - 1), 0);
    const auto at = static_cast<DWORD>(SendMessageA(list, EM_POSFROMCHAR, static_cast<WPARAM>(lineStart + 4), 0));
    Click(list, LOWORD(at) + 2, HIWORD(at) + 4);
    Click(list, LOWORD(at) + 2, HIWORD(at) + 4, WM_LBUTTONDBLCLK);
}

// The poll's two aircraft as the track list shows them (curl.exe's stand-in
// answers DLH4AB and SWR123), and the choice of the second one.
void CheckTrackList(TForm1& form, const std::vector<std::string>& published)
{
    HWND memo2 = form.Control(kIdMemo2);
    const std::string shown = Text(memo2);
    const std::size_t lineEnd = shown.find("\r\n");
    const std::string first = shown.substr(0, lineEnd);
    // The degree sign is the byte 0xB0 as the list shows it, never converted.
    Check(first.rfind("1: DLH4AB:   Az=", 0) == 0 && first.find("\xB0   El=") != std::string::npos &&
              first.find("\xB0   Dis=") != std::string::npos &&
              EndsWith(first, "km     (46.9000\xB0 / 11.5000\xB0 / 10972m)"),
          "first track line as shown: \"" + Printable(first) + "\"");
    Check(lineEnd != std::string::npos && shown.find("2: SWR123:   Az=", lineEnd) == lineEnd + 2 &&
              shown.find("\r\n", lineEnd + 2) == std::string::npos,
          "second and last track line as shown: \"" + Printable(shown) + "\"");

    // A double click on the second line puts its number into Edit7, and
    // Enter chooses it.
    DoubleClickLine(memo2, 2);
    CheckText(Text(form.Control(kIdEdit7)), "2", "Edit7 after a double click on line 2");
    Check(GetFocus() == form.Control(kIdEdit7), "the double click moves the focus to Edit7");
    const auto before = published.size();
    SendMessageA(form.Control(kIdEdit7), WM_CHAR, VK_RETURN, 1);
    Check(published.size() == before + 2 && published[before] == "---/---/---/---" &&
              published.back().rfind("SWR123/", 0) == 0,
          "choosing track 2 publishes the reset value, then SWR123: \"" +
              (published.empty() ? std::string() : published.back()) + "\"");
    const std::string line2 = Text(memo2).substr(lineEnd + 2);
    CheckText(StatusText(form, 0), line2.substr(3), "panel 0 shows the chosen line without its number");
    CheckText(StatusText(form, 1), "DDE= " + (published.empty() ? std::string() : published.back()),
              "panel 1 shows the published value");
    CheckText(Text(form.Window()), "Avistrel = on", "caption after choosing a track");
}

bool InputsEnabled(TForm1& form, bool enabled)
{
    for (const int id : {kIdEdit1, kIdEdit2, kIdEdit3, kIdEdit4, kIdEdit6}) {
        if ((IsWindowEnabled(form.Control(id)) != FALSE) != enabled)
            return false;
    }
    return IsWindowEnabled(form.Control(kIdEdit7)) != FALSE;
}

void CheckSwitchingAndEnter(TForm1& form, const std::vector<std::string>& published)
{
    HWND memo1 = form.Control(kIdMemo1);
    HWND edit7 = form.Control(kIdEdit7);
    HWND tooltip = FindTooltip(form.Window());
    std::string hint;

    // Enter while data requests are off: the caption only.
    SetWindowTextA(edit7, "1");
    SendMessageA(edit7, WM_CHAR, VK_RETURN, 1);
    CheckText(Text(form.Window()), "Avistrel = off", "caption after Enter while off");
    Check(published.empty(), "Enter while off publishes nothing");

    // A click switches on: one poll has run when the click returns. curl.exe
    // is the stand-in; were it not, the fetch would reach nothing but a
    // closed loopback port.
    form.station().state.QueryBase = "http://127.0.0.1:9/api/states/all?";
    form.station().fetchTimeoutMs = 5000;
    Click(memo1, 20, 20);
    CheckText(Text(form.Window()), "Avistrel = on", "caption after a click on the raw-data list");
    Check(InputsEnabled(form, false), "the five input fields are locked while on");
    Hint(tooltip, memo1, hint);
    CheckText(hint, "onClick = stop data request!", "raw-data hint while on");
    Check(!form.RawLines().empty() && form.RawLines().front() == form.station().state.QueryUrl,
          "the poll's query address is the first raw line");
    Pump(50);
    Check(Text(memo1).rfind(form.station().state.QueryUrl, 0) == 0, "the raw-data list shows the query");
    CheckTrackList(form, published);

    // Enter with no whole number while on: rejected, requests stop.
    SetWindowTextA(edit7, "12x");
    SendMessageA(edit7, WM_CHAR, VK_RETURN, 1);
    CheckText(Text(form.Window()), "Avistrel = off", "caption after Enter with 12x");
    CheckText(Text(edit7), "0", "Edit7 after a rejected number");
    Hint(tooltip, memo1, hint);
    CheckText(hint, "onClick = start data request!", "raw-data hint after a rejected number");
    Check(InputsEnabled(form, true), "the input fields are unlocked after a rejected number");
    Check(form.station().state.TrackNr == 12, "12x stores 12 as the track number");
    Check(!published.empty() && published.back() == "---/---/---/---", "a rejected number publishes the reset value");

    // A double click is one click, not two: on, and stays on.
    const auto before = published.size();
    Click(memo1, 20, 20);
    Click(memo1, 20, 20, WM_LBUTTONDBLCLK);
    CheckText(Text(form.Window()), "Avistrel = on", "caption after a double click on the raw-data list");
    Check(published.size() > before, "switching on with track 12 chosen earlier publishes again");
    // Selecting text by dragging is no click.
    SendMessageA(memo1, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
    SendMessageA(memo1, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(120, 20));
    SendMessageA(memo1, WM_LBUTTONUP, 0, MAKELPARAM(120, 20));
    CheckText(Text(form.Window()), "Avistrel = on", "caption after dragging in the raw-data list");
    Click(memo1, 20, 20);
    CheckText(Text(form.Window()), "Avistrel = off", "caption after switching off");
    CheckText(Text(edit7), "0", "Edit7 after switching off");
}

void CheckClose(TForm1& form)
{
    HWND window = form.Window();
    // A settings file that cannot be written: the error box, and the
    // window stays open.
    {
        std::ofstream("Avistrel.ini") << "[Avistrel]\r\n";
        SetFileAttributesA("Avistrel.ini", FILE_ATTRIBUTE_READONLY);
        ErrorBoxWatcher watcher;
        PostMessageA(window, WM_CLOSE, 0, 0);
        Pump(400);
        const std::string shown = watcher.Shown();
        Check(shown.rfind("Unable to write to ", 0) == 0 && shown.find("Avistrel.ini") != std::string::npos,
              "error box text \"" + shown + "\"");
        Check(IsWindow(window) != FALSE, "the window stays open when the settings cannot be written");
        SetFileAttributesA("Avistrel.ini", FILE_ATTRIBUTE_NORMAL);
    }
    // Closing again writes the values, not the texts.
    PostMessageA(window, WM_CLOSE, 0, 0);
    Pump(400);
    Check(IsWindow(window) == FALSE, "the window is gone after a close");
    const std::string settings = FileText("Avistrel.ini");
    for (const char* line : {"Qth_Lat=46.0000", "Qth_Lon=11.0000", "Qth_Alt=650.0000", "ScP=io91wm", "Radius=0.7000"})
        Check(settings.find(line) != std::string::npos, std::string("settings hold ") + line);
}

void RemoveSettings(const char* path)
{
    SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(path);
}

// A close that arrives while the switch-on's poll runs: the settings are
// written, and the window goes once the click's handler has returned.
void CheckCloseDuringPoll()
{
    RemoveSettings("Avistrel.ini");
    TForm1 form([](const std::string&) {});
    if (!form.Create(GetModuleHandleA(nullptr), SW_SHOWNOACTIVATE)) {
        Check(false, "a second window could be created");
        return;
    }
    form.station().state.QueryBase = "http://127.0.0.1:9/api/states/all?";
    HWND window = form.Window();
    PostMessageA(window, WM_CLOSE, 0, 0);
    Click(form.Control(kIdMemo1), 20, 20);
    Check(IsWindow(window) == FALSE, "the window is gone after a close during a poll");
    Check(!form.station().state.Running, "a close during a poll leaves data requests off");
    Check(FileText("Avistrel.ini").find("ScP=jn56tr") != std::string::npos,
          "a close during a poll writes the settings");
    Pump(50);
}

// A curl from before 7.84 (Windows 10's first builds have 7.55.1): the
// service indicator says so once the start's check has run, and polling
// still lists aircraft.
void CheckOldCurl()
{
    RemoveSettings("Avistrel.ini");
    // The window before quit the message loop as it went; that is no
    // reason for this one's poll to stop.
    MSG quit;
    while (PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    SetEnvironmentVariableA("AVISTREL_FAKE_CURL_VERSION", "7.55.1");
    {
        TForm1 form([](const std::string&) {});
        if (!form.Create(GetModuleHandleA(nullptr), SW_SHOWNOACTIVATE)) {
            Check(false, "a window with an older curl could be created");
            SetEnvironmentVariableA("AVISTREL_FAKE_CURL_VERSION", nullptr);
            return;
        }
        const std::string tooOld = "OpenSky: curl 7.55.1 is too old, 7.84 or later is needed: credits left and "
                                   "rate-limit waits go unread";
        const auto said = [&] { return form.Indicators().FullText(form.ServiceIndicator()); };
        for (int waited = 0; waited < 20000 && said().rfind(tooOld, 0) != 0; waited += 50)
            Pump(50);
        Check(said().rfind(tooOld, 0) == 0, "the service indicator with an older curl: \"" + said() + "\"");
        HWND memo1 = form.Control(kIdMemo1);
        Click(memo1, 20, 20);
        Pump(200);
        const std::string tracks = Text(form.Control(kIdMemo2));
        Check(tracks.find("DLH4AB") != std::string::npos && tracks.find("SWR123") != std::string::npos,
              "polling with an older curl lists the aircraft: \"" + Printable(tracks) + "\", raw \"" +
                  Printable(Text(form.Control(kIdMemo1))) + "\", service \"" + said() + "\"");
        // The answer counts as one, with its report read from after it.
        // Its first line; the day's budget follows.
        Check(said() == tooOld + "; anonymous: 400 credits a day\nA day's 400 credits last 1 h 6 min: 1 credit a "
                                 "query every 10 s",
              "the indicator after a poll with an older curl: \"" + said() + "\"");
        Click(memo1, 20, 20);
        PostMessageA(form.Window(), WM_CLOSE, 0, 0);
        Pump(200);
    }
    SetEnvironmentVariableA("AVISTREL_FAKE_CURL_VERSION", nullptr);
}

std::string ControlText(HWND control)
{
    char text[256] = {};
    DWORD_PTR copied = 0;
    SendMessageTimeoutA(control, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000,
                        &copied);
    return text;
}

HWND FindProgramWindow(DWORD processId)
{
    for (int tries = 0; tries < 300; ++tries) {
        HWND form = nullptr;
        while ((form = FindWindowExA(nullptr, form, kFormClassName, nullptr))) {
            DWORD owner = 0;
            GetWindowThreadProcessId(form, &owner);
            // Shown once the creation handler has read the settings.
            if (owner == processId && IsWindowVisible(form))
                return form;
        }
        Sleep(50);
    }
    return nullptr;
}

// Avistrel.exe started in a folder of its own reads the settings file
// there, and writes it there when its window is closed.
void CheckProgram(const std::string& program)
{
    CreateDirectoryA("program", nullptr);
    std::ofstream("program\\Avistrel.ini", std::ios::binary) << "[Avistrel]\r\nQth_Lat=47.5\r\nScP=io91wm\r\n";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::string commandLine = "\"" + program + "\"";
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, "program", &startup,
                        &process)) {
        Check(false, "Avistrel.exe starts: error " + std::to_string(GetLastError()));
        return;
    }
    HWND form = FindProgramWindow(process.dwProcessId);
    Check(form != nullptr, "Avistrel.exe shows its window");
    if (form) {
        HWND edit1 = GetDlgItem(form, kIdEdit1);
        HWND edit6 = GetDlgItem(form, kIdEdit6);
        CheckText(ControlText(edit1), "47.5", "Avistrel.exe's Edit1 from the settings in its folder");
        CheckText(ControlText(edit6), "io91wm", "Avistrel.exe's Edit6 from the settings in its folder");
        PostMessageA(form, WM_CLOSE, 0, 0);
    }
    const bool ended = WaitForSingleObject(process.hProcess, 20000) == WAIT_OBJECT_0;
    Check(ended, "Avistrel.exe ends when its window is closed");
    if (!ended)
        TerminateProcess(process.hProcess, 1);
    DWORD exitCode = 1;
    GetExitCodeProcess(process.hProcess, &exitCode);
    Check(exitCode == 0, "Avistrel.exe's exit code " + std::to_string(exitCode));
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    const std::string settings = FileText("program\\Avistrel.ini");
    for (const char* line : {"Qth_Lat=47.5000", "ScP=io91wm", "Radius=0.7000"})
        Check(settings.find(line) != std::string::npos, std::string("Avistrel.exe wrote ") + line);
}

// The folder of this program, with its final backslash.
std::string ProgramFolder()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    folder.erase(folder.find_last_of("\\/") + 1);
    return folder;
}

// Avistrel.exe beside this program, or the one named by the argument.
std::string ProgramPath(int argc, char** argv) { return argc > 1 ? argv[1] : ProgramFolder() + "Avistrel.exe"; }

} // namespace

int main(int argc, char** argv)
{
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    // curl.exe's stand-in, in its folder beside this program, comes first.
    const std::string fakeCurl = ProgramFolder() + "fake_curl";
    if (GetFileAttributesA((fakeCurl + "\\curl.exe").c_str()) == INVALID_FILE_ATTRIBUTES) {
        std::printf("FAILED: no curl.exe stand-in in %s\n", fakeCurl.c_str());
        return 1;
    }
    char path[32768] = {};
    GetEnvironmentVariableA("PATH", path, sizeof path);
    SetEnvironmentVariableA("PATH", (fakeCurl + ";" + path).c_str());
    // A first start: no settings file, also after an earlier run.
    RemoveSettings("Avistrel.ini");
    RemoveSettings("program\\Avistrel.ini");

    std::vector<std::string> published;
    TForm1 form([&published](const std::string& text) { published.push_back(text); });
    if (!form.Create(GetModuleHandleA(nullptr), SW_SHOWNOACTIVATE)) {
        std::printf("FAILED: the window could not be created\n");
        return 1;
    }
    Pump(50);
    CheckStart(form);
    CheckAnchors(form);
    CheckFieldsReachTheStation(form);
    CheckSwitchingAndEnter(form, published);
    CheckClose(form);
    CheckCloseDuringPoll();
    CheckOldCurl();
    CheckProgram(ProgramPath(argc, argv));

    std::printf("%s: %d failure(s)\n", failures ? "FAILED" : "passed", failures);
    return failures ? 1 : 0;
}
