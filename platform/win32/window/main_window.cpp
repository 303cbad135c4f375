/*
 * Builds the main window and its controls from the form_layout table, and sends window and control
 * messages to the station's handlers. It also shows the raw and track lists. Create registers the
 * classes and creates the window. WM_NCCREATE binds this object to the window and WM_CREATE builds
 * the controls. The form-create handler runs next, followed by the sky, rotator and path links and
 * the extra system-menu entries. Every station handler goes through RunHandler, which turns
 * exceptions into an error box and counts nesting. When the outermost handler ends, RunHandler
 * either destroys a window whose close was put off or shows the lists. List changes collect in the
 * two ListControls and are shown by one posted kMsgShowLists.
 */
#include "main_window.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <iterator>
#include <utility>

#include "form_font.h"
#include "form_layout.h"
#include "form_lifecycle.h"
#include "number_fields.h"
#include "path_link.h"
#include "polling_control.h"
#include "program_settings.h"
#include "sky_link.h"
#include "rotator_link.h"
#include "text_list.h"
#include "window_ids.h"

namespace {

// Posted once when the lists changed, so that thousands of appended lines
// are shown in one go.
constexpr UINT kMsgShowLists = WM_APP + 1;
constexpr const char* kErrorBoxTitle = "Avistrel";

// Sizes the buffer from the reported length and then keeps only what was copied; a null window or
// a negative count gives an empty string.
std::string WindowText(HWND window)
{
    if (!window)
        return {};
    const int length = GetWindowTextLengthA(window);
    // One byte more for the terminating zero that GetWindowTextA writes.
    std::string text(static_cast<std::size_t>(std::max(length, 0)) + 1, '\0');
    const int copied = GetWindowTextA(window, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(std::max(copied, 0)));
    return text;
}

// Panel1: a raised panel with its caption in the middle, behind the label
// and the field on it; their notifications go on to the form.
LRESULT CALLBACK PanelProc(HWND panel, UINT message, WPARAM wParam, LPARAM lParam)
{
    // WM_SETFONT keeps the font handle in the panel's user data, where WM_PAINT reads it back. The
    // panel has no other storage.
    switch (message) {
    case WM_SETFONT:
        SetWindowLongPtrA(panel, GWLP_USERDATA, static_cast<LONG_PTR>(wParam));
        return 0;
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
        // Edit7 and Label7 sit on the panel, so their EN_CHANGE and colour requests reach the
        // form's OnMessage this way.
        return SendMessageA(GetParent(panel), message, wParam, lParam);
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(panel, &paint);
        RECT area;
        GetClientRect(panel, &area);
        FillRect(dc, &area, GetSysColorBrush(COLOR_BTNFACE));
        DrawEdge(dc, &area, BDR_RAISEDINNER, BF_RECT);
        const auto font = reinterpret_cast<HFONT>(GetWindowLongPtrA(panel, GWLP_USERDATA));
        // The font is selected only if one was set; the previous object is put back before
        // EndPaint.
        HGDIOBJ previous = font ? SelectObject(dc, font) : nullptr;
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        const std::string caption = WindowText(panel);
        DrawTextA(dc, caption.c_str(), static_cast<int>(caption.size()), &area,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        if (previous)
            SelectObject(dc, previous);
        EndPaint(panel, &paint);
        return 0;
    }
    default:
        return DefWindowProcA(panel, message, wParam, lParam);
    }
}

// Registers the form and panel classes. A class that already exists is accepted, so a second
// registration in the same process does not fail Create.
bool RegisterClasses(HINSTANCE instance, WNDPROC formProc)
{
    WNDCLASSEXA form{};
    form.cbSize = sizeof form;
    form.lpfnWndProc = formProc;
    form.hInstance = instance;
    // The icon from resource 1, or the stock application icon when there is none.
    form.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(1));
    if (!form.hIcon)
        form.hIcon = LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION));
    form.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    // A system colour index plus one, as a class background brush expects.
    form.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    form.lpszClassName = kFormClassName;
    WNDCLASSEXA panel{};
    panel.cbSize = sizeof panel;
    panel.lpfnWndProc = PanelProc;
    panel.hInstance = instance;
    panel.hCursor = form.hCursor;
    panel.lpszClassName = kPanelClassName;
    for (const WNDCLASSEXA* wanted : {&form, &panel}) {
        if (!RegisterClassExA(wanted) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
            return false;
    }
    return true;
}

constexpr DWORD kFormStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD kFormExStyle = WS_EX_CONTROLPARENT;

// The outer window size for a given client size. The style constants must match those passed to
// CreateWindowExA, or the client area would come out a different size.
SIZE FrameSize(int clientWidth, int clientHeight)
{
    RECT frame{0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&frame, kFormStyle, FALSE, kFormExStyle);
    return {frame.right - frame.left, frame.bottom - frame.top};
}

} // namespace

TForm1::TForm1(Publisher publish) : publish_(std::move(publish))
{
    // The station reaches the data source through this pointer into the same object.
    station_.source = &source_;
}

TForm1::~TForm1()
{
    // form_ is still set only if WM_NCDESTROY has not run yet.
    if (form_ && IsWindow(form_))
        DestroyWindow(form_);
    // The font is deleted after the window, because every control was given this handle.
    if (font_)
        DeleteObject(font_);
}

// The order matters. The window and controls come first, then the settings declaration, then the
// create handler, which reads the settings. The links come after that and need both the window and
// the settings. Any early false leaves the object without a usable window.
bool TForm1::Create(HINSTANCE instance, int show)
{
    if (!RegisterClasses(instance, FormProc))
        return false;
    const SIZE frame = FrameSize(kDesignClientWidth, kDesignClientHeight);
    // this travels as the create parameter. WM_NCCREATE sets form_ and WM_CREATE sets created_.
    // When CreateComponents fails, WM_CREATE returns -1, creation is refused and WM_NCDESTROY
    // clears form_.
    CreateWindowExA(kFormExStyle, kFormClassName, kFormCaption, kFormStyle, kFormLeft, kFormTop, frame.cx, frame.cy,
                    nullptr, nullptr, instance, this);
    if (!form_ || !created_)
        return false;
    // Every capability's keys, so that a file the Linux program wrote keeps
    // them when this one writes it.
    DeclareProgramSettings(station_.settings);
    RunHandler([this] {
        ::FormCreate(station_);
        // At least one second. For example, PollSeconds 0 gives 1000 ms and 30 gives 30000 ms.
        pollIntervalMs_ = static_cast<UINT>(std::max(station_.state.PollSeconds, 1)) * 1000U;
    });
    // The handler can close the window; the destroy then runs as RunHandler leaves, and
    // WM_NCDESTROY nulls form_.
    if (!form_)
        return false;
    StartService();
    // A track number chosen in the sky view runs the same handler as the operator's choice, inside
    // RunHandler.
    sky_ = std::make_unique<SkyLink>(station_, form_, [this](int number) {
        RunHandler([&] { ::ChooseTrackNumber(station_, number); });
    });
    // After the settings are read: the rotator starts with them.
    rotator_ = std::make_unique<RotatorLink>(station_, indicators_, form_);
    // Each change of the rotator's state redraws its marks in the sky view.
    rotator_->onChanged = [this] { ShowRotatorInSky(); };
    ShowRotatorInSky();
    // The sky view and the Path window in the system menu too, for the
    // keyboard (Alt+Space), after the indicators' entries; the DX station's
    // comes last, with its indicator.
    if (HMENU system = GetSystemMenu(form_, FALSE)) {
        AppendMenuA(system, MF_STRING, kSkyMenuCommand, "&Sky view\tF2");
        AppendMenuA(system, MF_STRING, kPathMenuCommand, "&Path\tF3");
    }
    path_ = std::make_unique<PathLink>(station_, indicators_, form_, [this](std::int32_t number) {
        RunHandler([&] { ::ChooseTrackNumber(station_, number); });
    });
    path_->onChanged = [this] { ShowLists(); };
    // Until path_ exists, the source gets no service box.
    source_.SetServiceBox([this] {
        return path_ ? path_->watch().ServiceBox(station_.state) : std::optional<BoxEdges>();
    });
    sky_->window().OnDxStation([this] { path_->OpenDialog(); });
    sky_->window().OnBudget([this] { path_->OpenBudgetDialog(); });
    // Beside the DX station's entry, which its indicator put there.
    if (HMENU system = GetSystemMenu(form_, FALSE))
        AppendMenuA(system, MF_STRING, kBudgetMenuCommand, "&Link budget...");
    // Shown only after all links exist, so the first paint already has them.
    ShowWindow(form_, show);
    UpdateWindow(form_);
    SetFocus(Edit1);
    // After the main window, so that a sky window kept open comes up behind
    // its focus.
    sky_->Restore();
    // The first full refresh, with path_ and sky_ now set, so the path and sky views get the lists
    // too.
    ShowLists();
    return true;
}

HWND TForm1::Control(int id) const
{
    const Component* component = FindComponent(id);
    if (!component || !form_)
        return nullptr;
    // GetDlgItem looks only at direct children, so the controls on Panel1 are looked up under it.
    return GetDlgItem(component->parentId != 0 ? Panel1 : form_, id);
}

void TForm1::CreateComponents()
{
    const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(form_, GWLP_HINSTANCE));
    // Made from the table so every label's text fits its place.
    font_ = CreateFormFont(FormComponents());
    listBrush_ = GetSysColorBrush(COLOR_WINDOW);
    tooltip_ = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, form_, nullptr, instance,
                               nullptr);

    // Panel1 must be created before Label7 and Edit7, because they use the Panel1 handle as their
    // parent; the table's order gives this.
    for (const Component& component : FormComponents()) {
        const char* windowClass = WC_STATICA;
        DWORD style = WS_CHILD | WS_VISIBLE;
        DWORD exStyle = 0;
        switch (component.kind) {
        case ComponentKind::Label:
            // The font fits the text to the place; a label never wraps.
            style |= SS_LEFTNOWORDWRAP | SS_NOPREFIX;
            break;
        case ComponentKind::Edit:
            windowClass = WC_EDITA;
            style |= ES_AUTOHSCROLL;
            exStyle = WS_EX_CLIENTEDGE;
            break;
        case ComponentKind::Memo:
            // One aircraft per line: long lines scroll sideways, never wrap.
            windowClass = WC_EDITA;
            style |= ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_VSCROLL;
            if (component.horizontalScrollBar)
                style |= WS_HSCROLL;
            exStyle = WS_EX_CLIENTEDGE;
            break;
        case ComponentKind::Panel:
            windowClass = kPanelClassName;
            style |= WS_CLIPCHILDREN;
            exStyle = WS_EX_CONTROLPARENT;
            break;
        case ComponentKind::StatusBar:
            windowClass = STATUSCLASSNAMEA;
            style |= SBARS_SIZEGRIP | CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER;
            break;
        }
        if (component.tabStop)
            style |= WS_TABSTOP;
        HWND parent = component.parentId != 0 ? Panel1 : form_;
        const Rect& place = component.place;
        // Memos start empty; their first text comes through the list controls further down.
        const char* text = component.kind == ComponentKind::Memo ? "" : component.text;
        HWND control = CreateWindowExA(exStyle, windowClass, text, style, place.left, place.top, place.width,
                                       place.height, parent,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(component.id)), instance, nullptr);
        // FALSE: no redraw, because the control is not shown yet.
        SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        // Edits and memos are subclassed for Tab, F2 and F3, for Edit7's keys and for the memos'
        // clicks; the form pointer rides along as reference data.
        if (component.kind == ComponentKind::Edit || component.kind == ComponentKind::Memo)
            SetWindowSubclass(control, ControlProc, static_cast<UINT_PTR>(component.id),
                              reinterpret_cast<DWORD_PTR>(this));
        if (component.kind == ComponentKind::Memo)
            SendMessageA(control, EM_SETLIMITTEXT, 0, 0); // as much as the control holds
        if (component.hint)
            AddHint(control, component.hint);

        switch (component.id) {
        case kIdLabel1: Label1 = control; break;
        case kIdEdit1: Edit1 = control; break;
        case kIdLabel2: Label2 = control; break;
        case kIdEdit2: Edit2 = control; break;
        case kIdLabel3: Label3 = control; break;
        case kIdEdit3: Edit3 = control; break;
        case kIdMemo1: Memo1 = control; break;
        case kIdStatusBar1: StatusBar1 = control; break;
        case kIdMemo2: Memo2 = control; break;
        case kIdLabel4: Label4 = control; break;
        case kIdEdit4: Edit4 = control; break;
        case kIdLabel6: Label6 = control; break;
        case kIdEdit6: Edit6 = control; break;
        case kIdPanel1: Panel1 = control; break;
        case kIdLabel7: Label7 = control; break;
        case kIdEdit7: Edit7 = control; break;
        default: break;
        }
    }

    indicators_.Attach(StatusBar1, tooltip_, form_);

    rawLines_.Attach(Memo1);
    trackLines_.Attach(Memo2);
    // Each list starts with its table text as its only line.
    rawLines_.Replace({FindComponent(kIdMemo1)->text});
    trackLines_.Replace({FindComponent(kIdMemo2)->text});
    ShowLists();
    // All sixteen controls and the tooltip must exist; otherwise WM_CREATE fails the window's
    // creation.
    created_ = Label1 && Edit1 && Label2 && Edit2 && Label3 && Edit3 && Memo1 && StatusBar1 && Memo2 && Label4 &&
               Edit4 && Label6 && Edit6 && Panel1 && Label7 && Edit7 && tooltip_;
}

void TForm1::PlaceComponents()
{
    // WM_SIZE can arrive before the controls exist.
    if (!created_)
        return;
    RECT client;
    GetClientRect(form_, &client);
    for (const Component& component : FormComponents()) {
        if (component.parentId != 0)
            continue;
        // Uses the current client size; Panel1's children are skipped because they never move
        // within it.
        const Rect place = AnchoredPlace(component, client.right, client.bottom);
        MoveWindow(Control(component.id), place.left, place.top, place.width, place.height, TRUE);
    }
}

void TForm1::AddHint(HWND control, const char* hint)
{
    TTTOOLINFOA tool{};
    // TTF_IDISHWND makes uId the control's handle. TTF_SUBCLASS lets the tooltip watch the
    // control's mouse messages itself.
    tool.cbSize = TTTOOLINFOA_V2_SIZE;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = GetParent(control);
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = const_cast<char*>(hint);
    SendMessageA(tooltip_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
}

// The tool is found by the same window and uId that AddHint registered, so only controls given a
// hint at creation can change it.
void TForm1::SetHint(HWND control, const std::string& hint)
{
    TTTOOLINFOA tool{};
    tool.cbSize = TTTOOLINFOA_V2_SIZE;
    tool.hwnd = GetParent(control);
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = const_cast<char*>(hint.c_str());
    SendMessageA(tooltip_, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
}

HWND TForm1::FieldEdit(Field field) const
{
    switch (field) {
    case Field::Edit1: return Edit1;
    case Field::Edit2: return Edit2;
    case Field::Edit3: return Edit3;
    case Field::Edit4: return Edit4;
    case Field::Edit6: return Edit6;
    case Field::Edit7: return Edit7;
    }
    // Reached only for a value outside the enum.
    return Edit7;
}

bool TForm1::IsStationField(int id, Field& field) const
{
    // Edit7 is left out: its keystrokes go to Edit7KeyPress instead of the change handler.
    switch (id) {
    case kIdEdit1: field = Field::Edit1; return true;
    case kIdEdit2: field = Field::Edit2; return true;
    case kIdEdit3: field = Field::Edit3; return true;
    case kIdEdit4: field = Field::Edit4; return true;
    case kIdEdit6: field = Field::Edit6; return true;
    default: return false;
    }
}

// --- Handlers -------------------------------------------------------------

template <class Handler>
bool TForm1::RunHandler(Handler&& handler)
{
    // Handlers can nest, because a poll processes messages while it waits. The depth tells when
    // the outermost one has ended.
    ++handlerDepth_;
    bool done = false;
    try {
        handler();
        done = true;
    } catch (const std::exception& error) {
        ShowError(error.what());
    } catch (...) {
        ShowError("An unexpected error ended the last action.");
    }
    --handlerDepth_;
    // Only the outermost handler destroys a window whose close was put off or refreshes the lists;
    // inner ones leave both to it.
    if (handlerDepth_ == 0) {
        if (destroyPending_ && form_)
            DestroyWindow(form_);
        else
            ShowLists();
    }
    // False when the handler threw; FormClose uses this to keep the window open.
    return done;
}

void TForm1::ShowError(const char* text)
{
    // Without a live window, the box has no owner.
    MessageBoxA(form_ && IsWindow(form_) ? form_ : nullptr, text, kErrorBoxTitle, MB_OK | MB_ICONERROR);
}

void TForm1::FormClose()
{
    // A second close request during the close's own wait adds nothing.
    if (closing_ || destroyPending_)
        return;
    // Guards against a second close while ::FormClose waits and messages are being processed.
    closing_ = true;
    if (sky_)
        sky_->Remember();
    // The settings not written: the error box, and the window stays, so that
    // nothing of the session is lost; the next close tries again.
    const bool closed = RunHandler([this] { ::FormClose(station_); });
    // Cleared before the result is checked, so a failed close can be tried again.
    closing_ = false;
    if (!closed)
        return;
    // From here on, a close request does nothing, and RunHandler destroys the window instead of
    // refreshing.
    destroyPending_ = true;
    // Closed inside a handler's wait: the window goes once that handler has
    // ended, so that it never works on a window that is gone.
    if (handlerDepth_ == 0)
        DestroyWindow(form_);
    else
        ShowWindow(form_, SW_HIDE);
}

void TForm1::FieldChanged(Field field, HWND edit)
{
    const std::string text = WindowText(edit);
    // The text is read before the handler runs, so the handler sees the field as it was when the
    // notification came.
    RunHandler([&] { ::FieldChanged(station_, field, text); });
}

// A left press and release both inside the list, without dragging and
// without selecting text; the release that ends a double click is none.
bool TForm1::MouseClickEnds(HWND control, LPARAM point)
{
    // Any drag, selection or double click since the press means this release is no click; the
    // press is used up in every case.
    const bool wasPressed = pressed_ && !selecting_ && !endsDoubleClick_;
    pressed_ = false;
    if (!wasPressed)
        return false;
    RECT client;
    GetClientRect(control, &client);
    // The coordinates are sign-extended through short, so a release left of or above the list is
    // negative and falls outside the client area.
    const POINT at{static_cast<short>(LOWORD(point)), static_cast<short>(HIWORD(point))};
    if (!PtInRect(&client, at))
        return false;
    DWORD start = 0;
    DWORD end = 0;
    SendMessageA(control, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // An empty selection means no text was selected by the press.
    return start == end;
}

LRESULT CALLBACK TForm1::FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // WM_NCCREATE is the first message that carries the create parameter. Messages before it find
    // no object and go to DefWindowProcA.
    if (message == WM_NCCREATE) {
        auto* form = static_cast<TForm1*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        form->form_ = window;
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto* form = reinterpret_cast<TForm1*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (!form)
        return DefWindowProcA(window, message, wParam, lParam);
    // The last message the window gets. Unbinding here stops later calls from using a destroyed
    // window, and makes the destructor skip DestroyWindow.
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        form->form_ = nullptr;
        form->created_ = false;
        return DefWindowProcA(window, message, wParam, lParam);
    }
    return form->OnMessage(message, wParam, lParam);
}

LRESULT TForm1::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        CreateComponents();
        return created_ ? 0 : -1;
    case WM_SIZE:
        PlaceComponents();
        indicators_.Layout();
        return 0;
    case WM_GETMINMAXINFO: {
        const SIZE frame = FrameSize(kMinimumClientWidth, kMinimumClientHeight);
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {frame.cx, frame.cy};
        return 0;
    }
    case WM_COMMAND: {
        Field field{};
        // settingText_ stops SetFieldText's own change from running the handler a second time;
        // created_ ignores notifications that come before every control exists.
        if (HIWORD(wParam) == EN_CHANGE && created_ && !settingText_ && IsStationField(LOWORD(wParam), field))
            FieldChanged(field, reinterpret_cast<HWND>(lParam));
        return 0;
    }
    case WM_CTLCOLORSTATIC: {
        // The read-only lists keep the white of a text field.
        const auto control = reinterpret_cast<HWND>(lParam);
        // Read-only edits ask for static colours; only the two lists get the window background.
        if (control == Memo1 || control == Memo2) {
            const auto dc = reinterpret_cast<HDC>(wParam);
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
            SetBkColor(dc, GetSysColor(COLOR_WINDOW));
            return reinterpret_cast<LRESULT>(listBrush_);
        }
        break;
    }
    case WM_KEYDOWN:
        if (wParam == VK_F2) {
            ToggleSky();
            return 0;
        }
        if (wParam == VK_F3) {
            TogglePath();
            return 0;
        }
        break;
    case WM_SYSCOMMAND:
        // The low four bits of a system command are used by the system, so they are masked off
        // before comparing.
        if ((wParam & 0xFFF0) == kSkyMenuCommand) {
            ToggleSky();
            return 0;
        }
        if ((wParam & 0xFFF0) == kPathMenuCommand) {
            TogglePath();
            return 0;
        }
        if ((wParam & 0xFFF0) == kBudgetMenuCommand) {
            if (path_)
                path_->OpenBudgetDialog();
            return 0;
        }
        // Everything else in the system menu that belongs to the indicators goes to them.
        if (indicators_.SystemCommand(wParam))
            return 0;
        break;
    case WM_NOTIFY: {
        // A double click on panel 0 shows or hides the sky view; one on an
        // indicator opens what stands behind it.
        const auto* notice = reinterpret_cast<const NMMOUSE*>(lParam);
        // For a status bar, dwItemSpec is the index of the part that was clicked.
        if (notice->hdr.hwndFrom == StatusBar1 && notice->hdr.code == static_cast<UINT>(NM_DBLCLK)) {
            if (notice->dwItemSpec == 0) {
                ToggleSky();
                return TRUE;
            }
            if (indicators_.DoubleClicked(static_cast<int>(notice->dwItemSpec)))
                return TRUE;
        }
        if (notice->hdr.hwndFrom == StatusBar1 && notice->hdr.code == static_cast<UINT>(NM_RCLICK)) {
            ShowStatusMenu();
            return TRUE;
        }
        break;
    }
    case WM_TIMER:
        if (wParam == kPollTimerId) {
            // Each poll tick runs the poll and then the path's follow step inside one handler, so
            // an error from either shows one box.
            RunHandler([this] {
                RunPoll(station_);
                if (path_)
                    path_->AutoFollow();
            });
            return 0;
        }
        if (wParam == kServiceClockTimerId) {
            RefreshServiceStatus();
            return 0;
        }
        break;
    case kMsgShowLists:
        ShowLists();
        return 0;
    case kMsgCurlChecked:
        source_.Session().SetCurlProblem(*curlProblem_);
        RefreshServiceStatus();
        return 0;
    case WM_CLOSE:
        // Closing goes through FormClose, which saves first and can keep the window open.
        FormClose();
        return 0;
    case WM_ENDSESSION:
        // Logging off ends the program without WM_CLOSE: save as a close does.
        if (wParam)
            FormClose();
        return 0;
    case WM_ACTIVATE:
        // Back in the window, the field the operator left has the focus again.
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (focus && IsChild(form_, focus))
                lastFocus_ = focus;
        }
        break;
    case WM_SETFOCUS:
        // The remembered control must still exist and be enabled.
        if (lastFocus_ && IsWindow(lastFocus_) && IsWindowEnabled(lastFocus_))
            SetFocus(lastFocus_);
        else if (Edit1)
            SetFocus(IsWindowEnabled(Edit1) ? Edit1 : Edit7);
        return 0;
    case WM_DESTROY:
        // The timers belong to the window and would stop with it; the quit message ends the
        // message loop.
        KillTimer(form_, kPollTimerId);
        KillTimer(form_, kServiceClockTimerId);
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(form_, message, wParam, lParam);
}

LRESULT CALLBACK TForm1::ControlProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                     DWORD_PTR form)
{
    // The subclass is removed on the control's last message, before the default handling frees it.
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(control, ControlProc, id);
        return DefSubclassProc(control, message, wParam, lParam);
    }
    // The reference data is the TForm1 pointer given in CreateComponents.
    return reinterpret_cast<TForm1*>(form)->OnControlMessage(control, static_cast<int>(id), message, wParam, lParam);
}

LRESULT TForm1::OnControlMessage(HWND control, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Tab moves through the fields without a dialog's message loop, so it
    // also works while a poll processes messages.
    if (message == WM_KEYDOWN && wParam == VK_TAB) {
        // A negative state means the high bit is set, that is, Shift is held down.
        const bool backwards = GetKeyState(VK_SHIFT) < 0;
        // Tab stops come from the table. WS_EX_CONTROLPARENT on the form and panel lets the search
        // step into Edit7 on Panel1.
        if (HWND next = GetNextDlgTabItem(form_, control, backwards ? TRUE : FALSE))
            SetFocus(next);
        return 0;
    }
    // The Tab character that follows the key press is dropped, so it never reaches the edit.
    if (message == WM_CHAR && wParam == '\t')
        return 0;
    if (message == WM_KEYDOWN && wParam == VK_F2) {
        ToggleSky();
        return 0;
    }
    if (message == WM_KEYDOWN && wParam == VK_F3) {
        TogglePath();
        return 0;
    }

    if (id == kIdEdit7 && message == WM_CHAR) {
        // The character goes on to the field afterwards, Enter included.
        const char key = static_cast<char>(static_cast<unsigned char>(wParam));
        RunHandler([&] { ::Edit7KeyPress(station_, key); });
        // The handler may have destroyed the window and with it this control; the key goes on only
        // to a control that still exists.
        return IsWindow(control) ? DefSubclassProc(control, message, wParam, lParam) : 0;
    }

    if (id == kIdMemo1) {
        switch (message) {
        // Starts a possible click: the press point is kept for the drag test, and the earlier
        // flags are reset.
        case WM_LBUTTONDOWN:
            pressed_ = true;
            selecting_ = false;
            endsDoubleClick_ = false;
            pressAt_ = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            break;
        case WM_MOUSEMOVE:
            // Moving further than the system's drag distance on either axis while pressed counts
            // as selecting.
            if (pressed_ && (std::abs(static_cast<short>(LOWORD(lParam)) - pressAt_.x) > GetSystemMetrics(SM_CXDRAG) ||
                             std::abs(static_cast<short>(HIWORD(lParam)) - pressAt_.y) > GetSystemMetrics(SM_CYDRAG)))
                selecting_ = true;
            break;
        case WM_LBUTTONDBLCLK:
            pressed_ = false;
            endsDoubleClick_ = true;
            break;
        case WM_LBUTTONUP: {
            // The edit finishes its own selection first, so that EM_GETSEL in MouseClickEnds sees
            // the final selection.
            const LRESULT result = DefSubclassProc(control, message, wParam, lParam);
            if (MouseClickEnds(control, lParam))
                RunHandler([this] {
                    ::Memo1Click(station_);
                    // Switched on, the first poll has run.
                    if (path_)
                        path_->AutoFollow();
                });
            return result;
        }
        default:
            break;
        }
    }

    if (id == kIdMemo2 && message == WM_LBUTTONDBLCLK) {
        // The double click selects its word first; the cursor is at its end.
        const LRESULT result = DefSubclassProc(control, message, wParam, lParam);
        DWORD start = 0;
        DWORD end = 0;
        SendMessageA(control, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        // EM_LINEFROMCHAR counts from 0 and the handler counts from 1. For example, a word ending
        // on the third line gives 2 + 1 = 3.
        const auto line = static_cast<int>(SendMessageA(control, EM_LINEFROMCHAR, end, 0)) + 1;
        RunHandler([&] { ::Memo2DblClick(station_, line); });
        return result;
    }
    return DefSubclassProc(control, message, wParam, lParam);
}

// --- The station's window ------------------------------------------------

void TForm1::ShowLists()
{
    // Cleared first, so a change made during this refresh posts a new message.
    showListsPending_ = false;
    rawLines_.Show();
    trackLines_.Show();
    if (path_)
        path_->Refresh();
    if (sky_) {
        if (path_) {
            // The path's azimuth, ends, horizon and shades go to the sky before the sky redraws
            // from the track lines.
            sky_->SetPath(path_->DxAzimuth(), path_->BothEnds());
            sky_->SetHorizon(path_->HorizonOutline(), [this](double azimuth, double elevation, double distance) {
                return path_->watch().BehindOwnHorizon(azimuth, elevation, distance);
            });
            sky_->SetShades(path_->Shades());
        }
        sky_->Refresh(trackLines_.Lines());
    }
}

// The antenna's position while the daemon answers, and where prediction
// puts the followed aircraft, as the Linux sky view shows them.
void TForm1::ShowRotatorInSky()
{
    if (!sky_ || !rotator_)
        return;
    const RotatorSession& session = rotator_->session();
    const auto position = session.Position();
    // A position is shown only while the session is Ready; in any other state the mark is removed.
    if (session.state() == RotatorSession::State::Ready && position)
        sky_->SetRotator(SkyAngles{position->azimuth, position->elevation});
    else
        sky_->SetRotator(std::nullopt);
    const auto& predicted = rotator_->steering().Latest();
    // Only an extrapolated prediction is drawn; otherwise the predicted mark is cleared.
    if (predicted && predicted->kind == PredictionKind::Extrapolated)
        sky_->SetPredicted(predicted->callSign, SkyAngles{predicted->angles.azimuth, predicted->angles.elevation});
    else
        sky_->SetPredicted({}, std::nullopt);
}

void TForm1::ToggleSky()
{
    if (sky_)
        sky_->Toggle();
}

void TForm1::TogglePath()
{
    if (path_)
        path_->Toggle();
}

void TForm1::ShowStatusMenu()
{
    HMENU system = GetSystemMenu(form_, FALSE);
    HMENU menu = CreatePopupMenu();
    if (!system || !menu)
        return;
    // Every entry the program put into the system menu, and only those:
    // Windows' own commands start at 0xF000.
    for (int i = 0; i < GetMenuItemCount(system); ++i) {
        const UINT command = GetMenuItemID(system, i);
        // Separators have id 0 and submenus -1; both are skipped like the system's own commands.
        if (command == 0 || command == static_cast<UINT>(-1) || command >= 0xF000)
            continue;
        wchar_t text[128] = {};
        // Copied by position as wide text, so the entry reads the same as in the system menu.
        GetMenuStringW(system, static_cast<UINT>(i), text, static_cast<int>(std::size(text)), MF_BYPOSITION);
        AppendMenuW(menu, MF_STRING, command, text);
    }
    POINT at{};
    GetCursorPos(&at);
    // TPM_RETURNCMD returns the choice instead of posting it. Sending it as WM_SYSCOMMAND gives it
    // the same handling as the system menu.
    const auto chosen = static_cast<UINT>(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, 0, form_, nullptr));
    DestroyMenu(menu);
    if (chosen != 0)
        SendMessageA(form_, WM_SYSCOMMAND, chosen, 0);
}

void TForm1::ListsChanged()
{
    // Only one show message is in the queue at a time. When posting fails, the flag stays false
    // and the next change tries again.
    if (showListsPending_ || !form_)
        return;
    showListsPending_ = PostMessageA(form_, kMsgShowLists, 0, 0) != FALSE;
}

void TForm1::SetRawText(const std::string& text)
{
    // The whole raw list is replaced with the text split into lines.
    rawLines_.Replace(SplitLines(text));
    ListsChanged();
}

void TForm1::AppendRawLine(const std::string& line)
{
    rawLines_.Append(line);
    ListsChanged();
}

// Returns a copy of the lines, not a reference.
std::vector<std::string> TForm1::RawLines() const { return rawLines_.Lines(); }

void TForm1::ClearTrackList()
{
    trackLines_.Replace({});
    ListsChanged();
}

void TForm1::AppendTrackLine(const std::string& line)
{
    trackLines_.Append(line);
    ListsChanged();
}

std::vector<std::string> TForm1::TrackLines() const { return trackLines_.Lines(); }

void TForm1::SetStatusText(int panel, const std::string& text)
{
    // The other parts belong to the indicators.
    if (panel != 0 && panel != 1)
        return;
    SendMessageA(StatusBar1, SB_SETTEXTA, static_cast<WPARAM>(panel), reinterpret_cast<LPARAM>(text.c_str()));
    // Panel 1 keeps the published value whole.
    if (panel == 1)
        indicators_.Layout();
}

std::string TForm1::FieldText(Field field) const { return WindowText(FieldEdit(field)); }

void TForm1::SetFieldText(Field field, const std::string& text)
{
    HWND edit = FieldEdit(field);
    // The same text changes nothing and runs no handler.
    if (!edit || WindowText(edit) == text)
        return;
    // The change handler runs here, once and with the text as set, rather
    // than from the control's notification.
    settingText_ = true;
    SetWindowTextA(edit, text.c_str());
    settingText_ = false;
    ::FieldChanged(station_, field, text);
}

void TForm1::SetFieldHint(Field field, const std::string& hint)
{
    // Only the locator and radius fields show hints.
    if (field == Field::Edit6 || field == Field::Edit3)
        SetHint(FieldEdit(field), hint);
}

void TForm1::SetInputsEnabled(bool enabled)
{
    // Edit7 is left out and stays enabled.
    for (HWND edit : {Edit1, Edit2, Edit3, Edit4, Edit6})
        EnableWindow(edit, enabled ? TRUE : FALSE);
}

void TForm1::FocusField(Field field) { SetFocus(FieldEdit(field)); }

void TForm1::SetCaption(const std::string& caption)
{
    if (form_)
        SetWindowTextA(form_, caption.c_str());
}

void TForm1::SetRawListHint(const std::string& hint) { SetHint(Memo1, hint); }

void TForm1::SetTimerEnabled(bool enabled)
{
    if (!form_)
        return;
    // Setting it again starts a fresh count.
    if (enabled)
        SetTimer(form_, kPollTimerId, pollIntervalMs_, nullptr);
    else
        KillTimer(form_, kPollTimerId);
}

void TForm1::SetDdeItemText(const std::string& text)
{
    // Without a publisher the text is dropped.
    if (publish_)
        publish_(text);
}

// Nothing here draws or aims at the aircraft; the track list shows them.
void TForm1::SetAircraft(const std::vector<AircraftRecord>&) {}
