/*
 * Runs the Path window: a top-level window with a status line above a report-style list view, one
 * row per ranked aircraft. SetRows rebuilds the list only when the rows or the Doppler columns
 * actually differ, and it keeps the selection, matched by key, and the scroll position. UpdateRow
 * rewrites a single row in place for the once-a-second tick, and that tick timer runs only between
 * Show and Hide. Choosing a row with a double click or Enter calls the chooser; rows that arrive
 * during that call wait in pending_ and are applied afterwards. The status text is also set as the
 * accessible description through IAccPropServices, which is why Create starts COM on the thread.
 */
#include "path_window.h"

#include <commctrl.h>
#include <initguid.h>
#include <oleacc.h>

#include <algorithm>
#include <iterator>
#include <utility>

#include "wide_text.h"

namespace {

constexpr int kDefaultClientWidth = 900;
constexpr int kDefaultClientHeight = 300;
// The margin, in pixels, around the status line and the list and between them.
constexpr int kGap = 4;
// Two lines: the longest reasons the path is off take them.
constexpr int kStatusHeight = 30;
// The smallest client size a user can drag the window down to.
constexpr int kSmallestWidth = 320;
constexpr int kSmallestHeight = 160;
// The timer's identifier; the timer drives the once-a-second ticker_.
constexpr UINT_PTR kTickTimer = 1;
constexpr UINT kTickMs = 1000;

// The same style and extended style are used both to create the window and in FrameSize, so the
// outer sizes computed there match the real frame.
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_CONTROLPARENT;

// Pixels per column of kPathColumns: each holds its widest usual text.
constexpr int kColumnWidths[] = {80, 60, 55, 60, 75, 90, 100, 80, 95, 160};
// Keeps one width for each column title.
static_assert(std::size(kColumnWidths) == std::size(kPathColumns));
// The first of the columns only there with a frequency.
constexpr int kDopplerColumn = static_cast<int>(std::size(kPathColumns)) - kPathFrequencyColumns;

std::wstring Wide(const std::string& text) { return WideFromUtf8(text).value_or(L""); }

// Turns a client size into the outer window size by adding the frame and caption for kStyle, which
// CreateWindowExW and ptMinTrackSize both expect.
SIZE FrameSize(int clientWidth, int clientHeight)
{
    RECT frame{0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
    return {frame.right - frame.left, frame.bottom - frame.top};
}

// The cells of a row in the columns' order.
const std::string* CellsOf(const PathRowText& text, int column)
{
    // This order must follow kPathColumns; the assertion below checks only the count.
    const std::string* cells[] = {&text.callSign,   &text.azimuth,    &text.elevation,  &text.dxElevation,
                                  &text.crossTrack, &text.crossing,   &text.commonView, &text.doppler,
                                  &text.dopplerRate, &text.snr};
    static_assert(std::size(cells) == std::size(kPathColumns));
    return cells[column];
}

// Compares every field, including the key, the number and the spoken sentence. The four-iterator
// std::equal treats lists of different lengths as different.
bool SameRows(const std::vector<PathListRow>& a, const std::vector<PathListRow>& b)
{
    const auto same = [](const PathListRow& x, const PathListRow& y) {
        const PathRowText& t = x.text;
        const PathRowText& u = y.text;
        return x.number == y.number && x.key == y.key && t.callSign == u.callSign && t.azimuth == u.azimuth &&
               t.elevation == u.elevation && t.dxElevation == u.dxElevation && t.crossTrack == u.crossTrack &&
               t.crossing == u.crossing && t.commonView == u.commonView && t.doppler == u.doppler &&
               t.dopplerRate == u.dopplerRate && t.snr == u.snr &&
               t.spoken == u.spoken;
    };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), same);
}

} // namespace

// The window and its controls are destroyed before the font they use is deleted, and the
// annotation object is released before COM is uninitialized. CoUninitialize is called only when
// CoInitializeEx succeeded here.
PathWindow::~PathWindow()
{
    if (window_ && IsWindow(window_))
        DestroyWindow(window_);
    if (font_)
        DeleteObject(font_);
    if (annotations_)
        annotations_->Release();
    if (comStarted_)
        CoUninitialize();
}

bool PathWindow::Create(HWND owner, HINSTANCE instance)
{
    WNDCLASSEXW path{};
    path.cbSize = sizeof path;
    path.lpfnWndProc = Proc;
    path.hInstance = instance;
    path.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    if (!path.hIcon)
        path.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
    path.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    path.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    path.lpszClassName = kPathWindowClassName;
    // A class that is already registered is reused, so a second Create in the same process still
    // works.
    if (!RegisterClassExW(&path) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return false;
    const SIZE frame = FrameSize(kDefaultClientWidth, kDefaultClientHeight);
    // `this` travels as the creation parameter; Proc stores it and sets window_ at WM_NCCREATE.
    // That is why window_, rather than the return value, is checked next.
    CreateWindowExW(kExStyle, kPathWindowClassName, L"Path", kStyle, CW_USEDEFAULT, CW_USEDEFAULT, frame.cx,
                    frame.cy, owner, nullptr, instance, this);
    if (!window_)
        return false;

    // A negative height asks for an 11-pixel character height.
    font_ = CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"MS Sans Serif");
    // The status line comes right before the list: readers take it as its name.
    statusLine_ = CreateWindowExW(0, WC_STATICW, L"", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 0, 0, 0,
                                  window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kIdPathStatus)), instance,
                                  nullptr);
    list_ = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 0,
                            0, 0, 0, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kIdPathList)), instance,
                            nullptr);
    if (!statusLine_ || !list_)
        return false;
    for (HWND control : {statusLine_, list_})
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    // Full-row selection, plus info tips, which OnNotify fills with a row's spoken sentence.
    SendMessageW(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP,
                 LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP);
    // The subclass carries `this` as its reference data; ListProc removes the subclass at
    // WM_NCDESTROY.
    SetWindowSubclass(list_, ListProc, 0, reinterpret_cast<DWORD_PTR>(this));
    // The list starts without the frequency columns; SetRows adds them when a frequency is set.
    SetColumns(false);

    // The accessible description goes through the system's annotation
    // service, which needs COM on this thread.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    comStarted_ = SUCCEEDED(com);
    // RPC_E_CHANGED_MODE means COM already runs on this thread in another mode. It is still
    // usable, but it is not this object's to uninitialize, so comStarted_ stays false.
    if (comStarted_ || com == RPC_E_CHANGED_MODE) {
        void* services = nullptr;
        if (SUCCEEDED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                                       &services)))
            annotations_ = static_cast<IAccPropServices*>(services);
    }
    // Places the controls now, because the WM_SIZE sent during creation came before they existed.
    Layout();
    return true;
}

void PathWindow::Show(bool activate)
{
    ShowWindow(window_, activate ? SW_SHOW : SW_SHOWNOACTIVATE);
    // Setting the same timer identifier again only resets it, so repeated shows leave a single
    // timer.
    SetTimer(window_, kTickTimer, kTickMs, nullptr);
    if (activate) {
        SetForegroundWindow(window_);
        SetFocus(list_);
    }
}

void PathWindow::Hide()
{
    if (!window_)
        return;
    // Stops the ticks while the window is hidden; Show starts them again.
    KillTimer(window_, kTickTimer);
    ShowWindow(window_, SW_HIDE);
}

void PathWindow::SetStatus(const std::string& text)
{
    // Repeated polls with the same status skip both the window text and the annotation call.
    if (text == status_)
        return;
    status_ = text;
    if (statusLine_)
        SetWindowTextW(statusLine_, Wide(text).c_str());
    Describe();
}

// The status line as the accessible description of the window and of the
// list, so that a reader tells why the list is empty.
void PathWindow::Describe()
{
    // Without the annotation service, the status appears only as the visible line.
    if (!annotations_)
        return;
    const std::wstring description = Wide(status_);
    for (HWND described : {window_, list_}) {
        if (described)
            annotations_->SetHwndPropStr(described, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                         PROPID_ACC_DESCRIPTION, description.c_str());
    }
}

// columns_ counts the columns the list currently has. Columns are removed from the end, or
// appended, until the count matches, so the leading columns are never rebuilt.
void PathWindow::SetColumns(bool withDoppler)
{
    const int wanted = withDoppler ? static_cast<int>(std::size(kPathColumns)) : kDopplerColumn;
    while (columns_ > wanted)
        SendMessageW(list_, LVM_DELETECOLUMN, static_cast<WPARAM>(--columns_), 0);
    while (columns_ < wanted) {
        std::wstring title = Wide(kPathColumns[columns_]);
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
        // Numbers line up on the right; the call sign reads from the left.
        column.fmt = columns_ == 0 ? LVCFMT_LEFT : LVCFMT_RIGHT;
        column.cx = kColumnWidths[columns_];
        column.pszText = title.data();
        column.iSubItem = columns_;
        SendMessageW(list_, LVM_INSERTCOLUMNW, static_cast<WPARAM>(columns_), reinterpret_cast<LPARAM>(&column));
        ++columns_;
    }
    withDoppler_ = withDoppler;
}

// Called while the chooser runs, the rows are held instead; emplace replaces any earlier held set,
// so only the latest is applied.
void PathWindow::SetRows(std::vector<PathListRow> rows, bool withDoppler)
{
    if (choosing_) {
        pending_.emplace(std::move(rows), withDoppler);
        return;
    }
    // Every handler's end shows the lists again; unchanged rows keep the
    // list as it is, scrolled and selected.
    if (withDoppler == withDoppler_ && SameRows(rows, rows_))
        return;
    // Read before rows_ is replaced, because SelectedKey looks up the selected index in the old
    // rows.
    const std::string selected = SelectedKey();
    rows_ = std::move(rows);
    if (withDoppler != withDoppler_)
        SetColumns(withDoppler);
    ShowRows();
    if (selected.empty())
        return;
    // The selection follows the key rather than the index, because the ranking can reorder the
    // rows between polls.
    const auto kept = std::find_if(rows_.begin(), rows_.end(), [&](const PathListRow& r) { return r.key == selected; });
    if (kept == rows_.end())
        return;
    const auto item = static_cast<WPARAM>(kept - rows_.begin());
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list_, LVM_SETITEMSTATE, item, reinterpret_cast<LPARAM>(&state));
    SendMessageW(list_, LVM_ENSUREVISIBLE, item, FALSE);
}

// Rebuilds every item from rows_, with redrawing turned off while it does so.
void PathWindow::ShowRows()
{
    if (!list_)
        return;
    // The list keeps its scroll position where it can; no flicker meanwhile.
    const auto top = SendMessageW(list_, LVM_GETTOPINDEX, 0, 0);
    SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list_, LVM_DELETEALLITEMS, 0, 0);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = static_cast<int>(i);
        std::wstring call = Wide(rows_[i].text.callSign);
        item.pszText = call.data();
        SendMessageW(list_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        SetCells(static_cast<int>(i), rows_[i].text);
    }
    // The old top row is scrolled back into view only if it still exists: a top of 5 with 3 rows
    // left is not restored.
    if (top > 0 && top < static_cast<LRESULT>(rows_.size()))
        SendMessageW(list_, LVM_ENSUREVISIBLE, static_cast<WPARAM>(top), FALSE);
    SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list_, nullptr, TRUE);
}

// Fills only the columns the list currently has, so the Doppler texts are skipped while those
// columns are absent.
void PathWindow::SetCells(int item, const PathRowText& text)
{
    for (int column = 0; column < columns_; ++column) {
        std::wstring cell = Wide(*CellsOf(text, column));
        LVITEMW sub{};
        sub.iSubItem = column;
        sub.pszText = cell.data();
        SendMessageW(list_, LVM_SETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&sub));
    }
}

// rows_ is updated as well as the list, so the next SetRows compares against what is actually
// shown. A key that is not in the list is ignored.
void PathWindow::UpdateRow(const std::string& key, const PathRowText& text)
{
    const auto row = std::find_if(rows_.begin(), rows_.end(), [&](const PathListRow& r) { return r.key == key; });
    if (row == rows_.end())
        return;
    row->text = text;
    SetCells(static_cast<int>(row - rows_.begin()), text);
}

// Empty when nothing is selected, or when the list's index falls outside rows_.
std::string PathWindow::SelectedKey() const
{
    if (!list_)
        return {};
    const auto item = SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
    if (item < 0 || item >= static_cast<LRESULT>(rows_.size()))
        return {};
    return rows_[static_cast<std::size_t>(item)].key;
}

// Indexes outside the rows, such as the -1 given for no selection or a click on empty space, are
// ignored.
void PathWindow::Choose(int item)
{
    if (item < 0 || item >= static_cast<int>(rows_.size()) || !chooser_)
        return;
    const std::int32_t number = rows_[static_cast<std::size_t>(item)].number;
    choosing_ = true;
    chooser_(number);
    choosing_ = false;
    if (pending_) {
        // pending_ is cleared before SetRows, and choosing_ is already false, so the held rows are
        // applied at once rather than held again.
        auto [rows, withDoppler] = std::move(*pending_);
        pending_.reset();
        SetRows(std::move(rows), withDoppler);
    }
}

// For a 900 by 300 client area, the status line is 892 wide and 30 tall at (4, 4), and the list
// starts at y 38 with a height of 258. Both sizes are clamped at zero when the window is very
// small.
void PathWindow::Layout()
{
    RECT client;
    GetClientRect(window_, &client);
    const int width = std::max<int>(client.right - 2 * kGap, 0);
    MoveWindow(statusLine_, kGap, kGap, width, kStatusHeight, TRUE);
    const int top = kGap + kStatusHeight + kGap;
    MoveWindow(list_, kGap, top, width, std::max<int>(client.bottom - top - kGap, 0), TRUE);
}

bool PathWindow::OnKeyDown(WPARAM key)
{
    // The owner's handler sees each key first; keys it handles, such as F2 and F3, go no further.
    if (keys_ && keys_(key))
        return true;
    if (key == VK_ESCAPE) {
        Hide();
        return true;
    }
    return false;
}

// Runs before the list view's own procedure, so keys can be taken before the control acts on them.
LRESULT CALLBACK PathWindow::ListProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                      DWORD_PTR window)
{
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(control, ListProc, id);
        return DefSubclassProc(control, message, wParam, lParam);
    }
    auto* self = reinterpret_cast<PathWindow*>(window);
    if (message == WM_KEYDOWN) {
        // Enter chooses here rather than by NM_RETURN, which not every list
        // view sends outside a dialog.
        if (wParam == VK_RETURN) {
            // With nothing selected, LVM_GETNEXTITEM gives -1, which Choose ignores.
            self->Choose(static_cast<int>(SendMessageW(control, LVM_GETNEXTITEM, static_cast<WPARAM>(-1),
                                                       LVNI_SELECTED)));
            return 0;
        }
        if (self->OnKeyDown(wParam))
            return 0;
    }
    // The Enter above leaves no character behind: no beep.
    if (message == WM_CHAR && wParam == '\r')
        return 0;
    return DefSubclassProc(control, message, wParam, lParam);
}

// Messages that arrive before WM_NCCREATE have no stored object and go to DefWindowProcW.
LRESULT CALLBACK PathWindow::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* path = static_cast<PathWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        path->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(path));
    }
    auto* path = reinterpret_cast<PathWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!path)
        return DefWindowProcW(window, message, wParam, lParam);
    // Clearing window_ here lets the destructor and Hide skip a window that is already gone.
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        path->window_ = nullptr;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return path->OnMessage(message, wParam, lParam);
}

LRESULT PathWindow::OnNotify(const NMHDR& header, LPARAM lParam)
{
    if (header.hwndFrom != list_)
        return 0;
    switch (header.code) {
    case NM_DBLCLK:
        // A double click on empty space reports item -1, which Choose ignores.
        Choose(reinterpret_cast<const NMITEMACTIVATE*>(lParam)->iItem);
        return 0;
    case LVN_GETINFOTIPW: {
        // The row as one sentence: what a reader says, shown on hovering.
        auto* tip = reinterpret_cast<NMLVGETINFOTIPW*>(lParam);
        if (tip->iItem < 0 || tip->iItem >= static_cast<int>(rows_.size()) || !tip->pszText || tip->cchTextMax <= 0)
            return 0;
        const std::wstring spoken = Wide(rows_[static_cast<std::size_t>(tip->iItem)].text.spoken);
        // One character is kept for the terminator: with a cchTextMax of 80 and a 120-character
        // sentence, 79 characters are copied.
        const std::size_t room = static_cast<std::size_t>(tip->cchTextMax) - 1;
        const std::size_t length = std::min(spoken.size(), room);
        std::copy_n(spoken.begin(), length, tip->pszText);
        tip->pszText[length] = L'\0';
        return 0;
    }
    default:
        return 0;
    }
}

LRESULT PathWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        // WM_SIZE also arrives during CreateWindowExW, before the list exists.
        if (list_)
            Layout();
        return 0;
    case WM_GETMINMAXINFO: {
        const SIZE frame = FrameSize(kSmallestWidth, kSmallestHeight);
        // Stops the user from shrinking the window below a 320 by 160 client area.
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {frame.cx, frame.cy};
        return 0;
    }
    case WM_NOTIFY:
        return OnNotify(*reinterpret_cast<const NMHDR*>(lParam), lParam);
    case WM_TIMER:
        // Only this window's tick timer calls the ticker, and only while the window is open.
        if (wParam == kTickTimer && ticker_ && IsOpen())
            ticker_();
        return 0;
    case WM_KEYDOWN:
        if (OnKeyDown(wParam))
            return 0;
        break;
    case WM_SETFOCUS:
        // Focus given to the window passes to the list, so the keyboard works in it at once.
        SetFocus(list_);
        return 0;
    case WM_CLOSE:
        // Closing only hides the window, so it can be shown again without being recreated.
        Hide();
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}
