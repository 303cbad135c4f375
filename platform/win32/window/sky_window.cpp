/*
 * Hosts the sky view in its own top-level window with an elevation-range drop-down above it, and
 * turns the window's place and range into text and back so they can be restored later. Create
 * registers the class and creates the window, whose pointer Proc stores on WM_NCCREATE, then the
 * label, the list and the view, and routes the keys of both the view and the list into OnKey.
 * Layout puts label and list on one row and gives the view the rest of the client area. The DX
 * station and link budget commands come from both the system menu and the view's own menu and end
 * in the same callbacks. Closing only hides the window.
 */
#include "sky_window.h"

#include <commctrl.h>

#include <algorithm>
#include <charconv>
#include <utility>

namespace {

constexpr int kDefaultClientWidth = 440;
constexpr int kDefaultClientHeight = 480;
// ReadSkyPlace rejects a stored client width or height outside these bounds, so a stored size of
// 10 or 30000 restores nothing.
constexpr int kSmallestKept = 50;
constexpr int kLargestKept = 20000;
constexpr int kGap = 4;
constexpr int kRowHeight = 24;
// Smaller, the labels of the rings near the horizon run into each other.
constexpr int kSmallestView = 320;

// FrameSize uses these same styles, so a client size turned into a frame size matches the window
// made with them.
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_CONTROLPARENT;

// CB_ADDSTRING adds these in this order to a list without CBS_SORT, so an item's index in the list
// is its index here, which ShowRange and WM_COMMAND both rely on.
const struct {
    SkyRange range;
    const wchar_t* text;
} kRanges[] = {
    {SkyRange::To10, L"0\u201310\u00B0"},
    {SkyRange::To30, L"0\u201330\u00B0"},
    {SkyRange::To90, L"0\u201390\u00B0"},
};

// Turns a client size into the frame size for kStyle without a menu; FrameSize(0, 0) gives the
// borders and caption alone, which PlaceText takes off.
SIZE FrameSize(int clientWidth, int clientHeight)
{
    RECT frame{0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
    return {frame.right - frame.left, frame.bottom - frame.top};
}

// Trims spaces on both sides and accepts only when all that remains is one int: " 7 " gives 7,
// while "7x", "" or a number beyond int give nothing.
std::optional<int> ReadInt(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

} // namespace

// Parses "x,y,width,height" as PlaceText writes it: "10,20,440,480" gives x 10, y 20 and a 440 by
// 480 client, while "10,20,440" or "10,20,440,480,1" fail.
std::optional<SkyPlace> ReadSkyPlace(const std::string& text)
{
    int values[4] = {};
    std::string_view rest = text;
    for (int i = 0; i < 4; ++i) {
        const std::size_t comma = rest.find(',');
        // The first three fields must end in a comma and the last must not, so a missing or extra
        // comma fails here.
        if ((i < 3) == (comma == std::string_view::npos))
            return std::nullopt;
        const auto value = ReadInt(rest.substr(0, comma));
        if (!value)
            return std::nullopt;
        values[i] = *value;
        rest = i < 3 ? rest.substr(comma + 1) : std::string_view();
    }
    const SkyPlace place{values[0], values[1], values[2], values[3]};
    // Only the size is bounded; any x and y pass, and RestorePlace checks them against the
    // monitors.
    for (const int side : {place.width, place.height}) {
        if (side < kSmallestKept || side > kLargestKept)
            return std::nullopt;
    }
    return place;
}

// Proc clears window_ on WM_NCDESTROY, so a window already gone is not destroyed twice; the font
// goes after the window and its controls.
SkyWindow::~SkyWindow()
{
    if (window_ && IsWindow(window_))
        DestroyWindow(window_);
    if (font_)
        DeleteObject(font_);
}

// Returns false if the class can't be registered (already registered is accepted) or if the window
// or any child is missing; window_ is set by Proc during CreateWindowExW from the this passed as
// create parameter.
bool SkyWindow::Create(HWND owner, HINSTANCE instance, Toggler toggle)
{
    toggle_ = std::move(toggle);
    WNDCLASSEXW sky{};
    sky.cbSize = sizeof sky;
    sky.lpfnWndProc = Proc;
    sky.hInstance = instance;
    sky.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    if (!sky.hIcon)
        sky.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
    sky.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    sky.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    sky.lpszClassName = kSkyWindowClassName;
    if (!RegisterClassExW(&sky) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return false;
    const SIZE frame = FrameSize(kDefaultClientWidth, kDefaultClientHeight);
    CreateWindowExW(kExStyle, kSkyWindowClassName, L"Sky", kStyle, CW_USEDEFAULT, CW_USEDEFAULT, frame.cx, frame.cy,
                    owner, nullptr, instance, this);
    if (!window_)
        return false;

    font_ = CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"MS Sans Serif");
    // The label comes right before the list: readers take it as its name.
    label_ = CreateWindowExW(0, WC_STATICW, L"&Elevation:", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_CENTERIMAGE, 0, 0,
                             0, 0, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kIdSkyRangeLabel)),
                             instance, nullptr);
    range_ = CreateWindowExW(0, WC_COMBOBOXW, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
                             0, 0, 0, 0, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kIdSkyRange)),
                             instance, nullptr);
    // Both controls use font_, which this object owns and deletes in its destructor.
    for (HWND control : {label_, range_})
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    for (const auto& r : kRanges)
        SendMessageW(range_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(r.text));
    // The subclass lets F2, F3 and Tab reach OnKey while the list has the focus; this travels as
    // the subclass data.
    SetWindowSubclass(range_, RangeProc, 0, reinterpret_cast<DWORD_PTR>(this));
    view_.OnKey([this](WPARAM key) { return OnKey(key, view_.Handle()); });
    view_.OnContextMenu([this](LPARAM at) { ShowViewMenu(at); });
    // WM_SYSCOMMAND masks off the low four bits before comparing, so these command ids only match
    // if those bits are zero.
    if (HMENU system = GetSystemMenu(window_, FALSE)) {
        AppendMenuW(system, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(system, MF_STRING, kSkyDxStationCommand, L"&DX station...");
        AppendMenuW(system, MF_STRING, kSkyBudgetCommand, L"&Link budget...");
    }
    if (!view_.Create(window_, kIdSkyView, instance) || !label_ || !range_)
        return false;
    ShowRange();
    Layout();
    return true;
}

void SkyWindow::Show(bool activate)
{
    // Restored at start, it stays behind the main window's focus: keys go
    // to the fields there.
    ShowWindow(window_, activate ? SW_SHOW : SW_SHOWNOACTIVATE);
    // Only when activated does the view take the focus, so the arrow keys move among aircraft at
    // once.
    if (activate) {
        SetForegroundWindow(window_);
        SetFocus(view_.Handle());
    }
}

void SkyWindow::Hide()
{
    if (window_)
        ShowWindow(window_, SW_HIDE);
}

// Returns false for text ReadSkyPlace rejects or before Create; the stored width and height are
// client sizes, made into a frame size first.
bool SkyWindow::RestorePlace(const std::string& text)
{
    const std::optional<SkyPlace> place = ReadSkyPlace(text);
    if (!place || !window_)
        return false;
    const SIZE frame = FrameSize(place->width, place->height);
    // A place no screen shows any more (a monitor taken away): the size only.
    const RECT wanted{place->x, place->y, place->x + frame.cx, place->y + frame.cy};
    const bool seen = MonitorFromRect(&wanted, MONITOR_DEFAULTTONULL) != nullptr;
    // With no monitor under the rectangle, SWP_NOMOVE keeps the current position and only the size
    // is applied.
    SetWindowPos(window_, nullptr, place->x, place->y, frame.cx, frame.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE | (seen ? 0U : static_cast<UINT>(SWP_NOMOVE)));
    return true;
}

// Writes the frame's left and top and the client's width and height, the form ReadSkyPlace reads:
// a frame at (100, 50) with a 440 by 480 client gives "100,50,440,480".
std::string SkyWindow::PlaceText() const
{
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    RECT frame{};
    RECT client{};
    GetWindowRect(window_, &frame);
    GetClientRect(window_, &client);
    // Minimised or maximised, the place to come back to is the normal one.
    if (GetWindowPlacement(window_, &placement) && placement.showCmd != SW_SHOWNORMAL &&
        (IsIconic(window_) || IsZoomed(window_))) {
        const RECT normal = placement.rcNormalPosition;
        // The current client rectangle is that of the minimised or maximised window, so the normal
        // client size is the normal frame less the border from FrameSize(0, 0).
        const SIZE border = FrameSize(0, 0);
        frame = normal;
        client = {0, 0, normal.right - normal.left - border.cx, normal.bottom - normal.top - border.cy};
    }
    return std::to_string(frame.left) + "," + std::to_string(frame.top) + "," + std::to_string(client.right) + "," +
           std::to_string(client.bottom);
}

// The text is the range's int as RangeText writes it; text matching no range leaves the view as it
// was, and the list is set to the view's range either way.
void SkyWindow::RestoreRange(const std::string& text)
{
    for (const auto& r : kRanges) {
        if (text == std::to_string(static_cast<int>(r.range)))
            view_.SetRange(r.range);
    }
    ShowRange();
}

std::string SkyWindow::RangeText() const { return std::to_string(static_cast<int>(view_.Range())); }

void SkyWindow::ShowRange()
{
    for (std::size_t i = 0; i < std::size(kRanges); ++i) {
        if (kRanges[i].range == view_.Range())
            SendMessageW(range_, CB_SETCURSEL, i, 0);
    }
}

// Label 60 wide at x 4, list 90 wide at x 68; the view starts at y 32 (4 + 24 + 4) and fills the
// rest less a 4-pixel margin, so a 440 by 480 client gives a 432 by 444 view, and a tiny client
// clamps at zero.
void SkyWindow::Layout()
{
    RECT client;
    GetClientRect(window_, &client);
    MoveWindow(label_, kGap, kGap, 60, kRowHeight, TRUE);
    // A drop-down list's height is that of its open list.
    MoveWindow(range_, kGap + 64, kGap, 90, 120, TRUE);
    const int top = kGap + kRowHeight + kGap;
    MoveWindow(view_.Handle(), kGap, top, std::max<int>(client.right - 2 * kGap, 0),
               std::max<int>(client.bottom - top - kGap, 0), TRUE);
}

void SkyWindow::ShowViewMenu(LPARAM at)
{
    // Read as signed shorts so points on a monitor left of or above the primary one keep their
    // negative coordinates.
    POINT where{static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at))};
    // From the keyboard: below the view's top left corner.
    if (at == -1) {
        where = {8, 8};
        ClientToScreen(view_.Handle(), &where);
    }
    HMENU menu = CreatePopupMenu();
    if (!menu)
        return;
    AppendMenuW(menu, MF_STRING, kSkyDxStationCommand, L"&DX station...");
    AppendMenuW(menu, MF_STRING, kSkyBudgetCommand, L"&Link budget...");
    // TPM_RETURNCMD returns the chosen id instead of posting WM_COMMAND, so the choice is acted on
    // here after the menu is destroyed; a dismissed menu returns 0.
    const auto chosen = static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY,
                                                         where.x, where.y, 0, window_, nullptr));
    DestroyMenu(menu);
    if (chosen == kSkyDxStationCommand && dxStation_)
        dxStation_();
    if (chosen == kSkyBudgetCommand && budget_)
        budget_();
}

// Returns true when the key is taken, so the caller skips its default handling; from is the
// control with the focus, used only by Tab to swap the focus between list and view.
bool SkyWindow::OnKey(WPARAM key, HWND from)
{
    if (key == VK_F2) {
        if (toggle_)
            toggle_();
        return true;
    }
    // The Path window's key is the main window's to act on.
    if (key == VK_F3) {
        // Goes to the owner as a key press, so the main window handles F3 as if typed there.
        SendMessageW(GetWindow(window_, GW_OWNER), WM_KEYDOWN, key, 0);
        return true;
    }
    if (key == VK_TAB) {
        SetFocus(from == range_ ? view_.Handle() : range_);
        return true;
    }
    return false;
}

LRESULT CALLBACK SkyWindow::RangeProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                      DWORD_PTR window)
{
    // The subclass is removed as the list is destroyed, before the list goes away.
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(control, RangeProc, id);
        return DefSubclassProc(control, message, wParam, lParam);
    }
    if (message == WM_KEYDOWN && reinterpret_cast<SkyWindow*>(window)->OnKey(wParam, control))
        return 0;
    // The Tab character that follows a taken Tab key-down is dropped rather than passed on to the
    // list.
    if (message == WM_CHAR && wParam == '\t')
        return 0;
    return DefSubclassProc(control, message, wParam, lParam);
}

// The object pointer arrives with WM_NCCREATE; messages before it, and after WM_NCDESTROY clears
// it, go to DefWindowProcW, and clearing window_ lets the destructor and Hide skip a window that
// is gone.
LRESULT CALLBACK SkyWindow::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* sky = static_cast<SkyWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        sky->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(sky));
    }
    auto* sky = reinterpret_cast<SkyWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!sky)
        return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        sky->window_ = nullptr;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return sky->OnMessage(message, wParam, lParam);
}

LRESULT SkyWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        // WM_SIZE comes during CreateWindowExW before the children exist, so Layout waits for the
        // view.
        if (view_.Handle())
            Layout();
        return 0;
    case WM_GETMINMAXINFO: {
        // The smallest client is a 320 by 320 view plus margins and the top row, 328 by 356,
        // turned into a frame size.
        const SIZE frame = FrameSize(kSmallestView + 2 * kGap, kSmallestView + kRowHeight + 3 * kGap);
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {frame.cx, frame.cy};
        return 0;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == kIdSkyRange && HIWORD(wParam) == CBN_SELCHANGE) {
            // CB_GETCURSEL gives -1 with no selection, which the bounds check skips.
            const auto chosen = SendMessageW(range_, CB_GETCURSEL, 0, 0);
            if (chosen >= 0 && static_cast<std::size_t>(chosen) < std::size(kRanges))
                view_.SetRange(kRanges[static_cast<std::size_t>(chosen)].range);
        }
        return 0;
    case WM_KEYDOWN:
        if (OnKey(wParam, window_))
            return 0;
        break;
    case WM_SETFOCUS:
        // The window's focus always passes on to the view, so restoring or activating it puts the
        // keyboard on the aircraft.
        SetFocus(view_.Handle());
        return 0;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == kSkyDxStationCommand) {
            if (dxStation_)
                dxStation_();
            return 0;
        }
        if ((wParam & 0xFFF0) == kSkyBudgetCommand) {
            if (budget_)
                budget_();
            return 0;
        }
        break;
    case WM_CLOSE:
        // Closing only hides, so the window, its view and its state survive for the next Show.
        Hide();
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}
