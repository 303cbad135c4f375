// The path on the Windows program under wine: the Path window (F3) and what
// it lists, the choice from it, the DX station's dialog and indicator,
// auto-follow after the polls, and the sky view's DX direction and rings.
// The own station stands at 48.0 N 11.0 E, the DX at JO62QM (52.5 N 13.4 E);
// a receiver's aircraft.json written here, fetched through its file://
// address by the curl.exe stand-in, lists three aircraft: two seen from both
// ends near the middle of the path, one seen from the own end only.

#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "main_window.h"
#include "message_pump.h"
#include "budget_dialog.h"
#include "margin_shade.h"
#include "path_dialog.h"
#include "path_link.h"
#include "path_settings.h"
#include "path_window.h"
#include "readsb_answers.h"
#include "sky_link.h"
#include "sky_view.h"
#include "sky_window.h"
#include "window_ids.h"
#include "wide_text.h"

namespace {

void Pump(int ms = 30) { WaitPumping(ms, PumpEvents::All); }

std::string ProgramFolder()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    return folder.substr(0, folder.find_last_of("\\/") + 1);
}

double UnixNow()
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const auto ticks = (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    return static_cast<double>(ticks - 116444736000000000ULL) / 1e7;
}

std::string FileText(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::wstring Wide(const std::string& text) { return WideFromUtf8(text).value_or(L"(not UTF-8)"); }

std::string Utf8Text(HWND window)
{
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return Utf8FromWide(text);
}

void PostKey(HWND window, WPARAM key)
{
    PostMessageW(window, WM_KEYDOWN, key, 1);
    PostMessageW(window, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
    Pump();
}

// The windows of this form's kind, shown or not.
HWND OwnedWindow(HWND form, const wchar_t* className)
{
    HWND found = nullptr;
    while ((found = FindWindowExW(nullptr, found, className, nullptr))) {
        if (GetWindow(found, GW_OWNER) == form)
            return found;
    }
    return nullptr;
}

// Every row of the list, cell by cell.
std::vector<std::vector<std::wstring>> ListCells(HWND list)
{
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    const auto columns = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
    const auto rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    std::vector<std::vector<std::wstring>> cells;
    for (int row = 0; row < rows; ++row) {
        auto& line = cells.emplace_back();
        for (int column = 0; column < columns; ++column) {
            wchar_t text[256] = {};
            LVITEMW item{};
            item.iSubItem = column;
            item.pszText = text;
            item.cchTextMax = static_cast<int>(std::size(text));
            SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
            line.emplace_back(text);
        }
    }
    return cells;
}

std::vector<std::wstring> Cells(const PathRowText& text, bool withDoppler)
{
    std::vector<std::wstring> cells{Wide(text.callSign),   Wide(text.azimuth),  Wide(text.elevation),
                                    Wide(text.dxElevation), Wide(text.crossTrack), Wide(text.crossing),
                                    Wide(text.commonView)};
    if (withDoppler)
        cells.insert(cells.end(), {Wide(text.doppler), Wide(text.dopplerRate), Wide(text.snr)});
    return cells;
}

std::vector<std::wstring> ColumnTitles(HWND list)
{
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    std::vector<std::wstring> titles;
    for (int i = 0; i < SendMessageW(header, HDM_GETITEMCOUNT, 0, 0); ++i) {
        wchar_t text[64] = {};
        HDITEMW item{};
        item.mask = HDI_TEXT;
        item.pszText = text;
        item.cchTextMax = static_cast<int>(std::size(text));
        SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        titles.emplace_back(text);
    }
    return titles;
}

int SelectedItem(HWND list)
{
    return static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void Select(HWND list, int item)
{
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&state));
}

// The colour the view puts at a point, read from its own printing.
COLORREF PixelAt(HWND view, POINT at)
{
    RECT client;
    GetClientRect(view, &client);
    HDC screen = GetDC(view);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
    ReleaseDC(view, screen);
    const HGDIOBJ previous = SelectObject(dc, bitmap);
    SendMessageW(view, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    const COLORREF colour = GetPixel(dc, at.x, at.y);
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return colour;
}

SkyFrame FrameOf(HWND view)
{
    RECT client;
    GetClientRect(view, &client);
    SkyFrame frame;
    frame.centreX = client.right / 2.0;
    frame.centreY = client.bottom / 2.0;
    frame.radius = std::min(client.right, client.bottom) / 2.0 - kSkyMargin;
    frame.range = SkyRange::To90;
    return frame;
}

POINT Rounded(double x, double y) { return {static_cast<LONG>(std::lround(x)), static_cast<LONG>(std::lround(y))}; }

constexpr COLORREF kDxColour = RGB(kSkyDxColour.red, kSkyDxColour.green, kSkyDxColour.blue);

// The system menu command with this text; 0 when none has it.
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

// Runs `open`, which shows a modal dialog titled `title`; `inside` acts on
// the dialog from a timer of its modal loop and ends it. False when no such
// dialog turned up.
bool WithDialog(const wchar_t* title, const std::function<void()>& open, std::function<void(HWND)> inside)
{
    static std::function<void(HWND)> act;
    static const wchar_t* wanted = nullptr;
    static bool seen = false;
    act = std::move(inside);
    wanted = title;
    seen = false;
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
        HWND dialog = FindWindowW(L"#32770", wanted);
        if (!dialog || seen)
            return;
        seen = true;
        act(dialog);
    });
    open();
    KillTimer(nullptr, timer);
    Pump();
    return seen;
}

void TypeInto(HWND dialog, int id, const std::string& text)
{
    SetWindowTextW(GetDlgItem(dialog, id), Wide(text).c_str());
}

// Three aircraft as a receiver lists them: 11000 m over the middle of the
// path, one west of it flying across at right angles, one east of it flying
// away; and one at 6000 m east of the own station, far below the DX's horizon.
ReadsbAircraft Across()
{
    return Airliner("3c0001", "PTH1AB  ", "50.300000", "11.900000", "36089").Set("track", "110").Set("geom_rate", "0");
}
ReadsbAircraft Leaving()
{
    return Airliner("3c0002", "PTH2CD  ", "49.900000", "13.400000", "36089").Set("track", "110").Set("geom_rate", "0");
}
ReadsbAircraft OwnOnly()
{
    return Airliner("3c0003", "OWN3EF  ", "48.400000", "12.800000", "19685").Set("track", "200").Set("geom_rate", "0");
}

class PathWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES | ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES};
        InitCommonControlsEx(&controls);
        char path[32768] = {};
        GetEnvironmentVariableA("PATH", path, sizeof path);
        SetEnvironmentVariableA("PATH", (ProgramFolder() + "loopback_curl;" + path).c_str());
        CreateDirectoryA("path-run", nullptr);
        SetCurrentDirectoryA("path-run");
    }

    void SetUp() override
    {
        ASSERT_NE(GetFileAttributesA((ProgramFolder() + "loopback_curl\\curl.exe").c_str()), INVALID_FILE_ATTRIBUTES)
            << "no curl.exe stand-in beside the test";
        DeleteFileA("Avistrel.ini");
        // Whole seconds: the answer's "now" is written with one decimal.
        now_ = std::floor(UnixNow());
        Answer({Across(), Leaving(), OwnOnly()});
    }

    void TearDown() override
    {
        Close();
        DeleteFileA("Avistrel.ini");
    }

    // The window gone without writing its settings; the quit message it
    // posts must not meet the next window's waits.
    void Close()
    {
        if (form_ && form_->Window())
            DestroyWindow(form_->Window());
        form_.reset();
        Pump(10);
        MSG quit;
        while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
    }

    // The receiver's answer, as of the test's clock.
    void Answer(const std::vector<ReadsbAircraft>& aircraft)
    {
        char folder[MAX_PATH] = {};
        GetCurrentDirectoryA(MAX_PATH, folder);
        std::string path = std::string(folder) + "\\aircraft.json";
        std::ofstream(path, std::ios::binary) << ReadsbAnswer(now_, aircraft);
        for (char& c : path)
            if (c == '\\')
                c = '/';
        address_ = "file:///" + path;
    }

    // The window with the own station, a box around the middle of the path
    // (JO60CH, 2 degrees each way), the receiver and `path` keys.
    TForm1& Open(const std::string& path = "DxLoc=JO62QM\r\n")
    {
        std::ofstream("Avistrel.ini", std::ios::binary)
            << "[Avistrel]\r\nAdd=" << address_
            << "\r\nQth_Lat=48.0\r\nQth_Lon=11.0\r\nQth_Alt=500\r\nScP=jo60ch\r\nRadius=2.0\r\n"
            << path;
        form_ = std::make_unique<TForm1>([this](const std::string& text) { published_.push_back(text); });
        EXPECT_TRUE(form_->Create(GetModuleHandleW(nullptr), SW_SHOWNOACTIVATE));
        form_->station().clock = [this] {
            return ServiceTime::Moved(WallTime(std::chrono::duration_cast<WallClock::duration>(
                std::chrono::duration<double>(now_))));
        };
        form_->station().fetchTimeoutMs = 20000;
        Pump();
        return *form_;
    }

    // Data requests on: one poll lists the receiver's aircraft.
    void SwitchOn(TForm1& form)
    {
        HWND memo1 = form.Control(kIdMemo1);
        SendMessageW(memo1, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
        SendMessageW(memo1, WM_LBUTTONUP, 0, MAKELPARAM(20, 20));
        Pump();
        ASSERT_TRUE(form.station().state.Running);
        std::string raw;
        for (const std::string& line : form.RawLines())
            raw += line + "\n";
        ASSERT_FALSE(form.station().aircraft.empty()) << raw;
    }

    void TimerPoll(TForm1& form)
    {
        SendMessageW(form.Window(), WM_TIMER, kPollTimerId, 0);
        Pump();
    }

    void Choose(TForm1& form, int number)
    {
        SetWindowTextA(form.Control(kIdEdit7), std::to_string(number).c_str());
        SendMessageW(form.Control(kIdEdit7), WM_CHAR, VK_RETURN, 1);
        Pump();
    }

    int NumberOf(TForm1& form, const std::string& callSign)
    {
        for (const AircraftRecord& a : form.station().aircraft)
            if (a.callSign == callSign)
                return a.number;
        ADD_FAILURE() << callSign << " is not listed";
        return 0;
    }

    HWND PathOf(TForm1& form) { return OwnedWindow(form.Window(), kPathWindowClassName); }
    HWND ListOf(TForm1& form) { return GetDlgItem(PathOf(form), kIdPathList); }

    void OpenPath(TForm1& form)
    {
        PostKey(form.Control(kIdEdit1), VK_F3);
        ASSERT_TRUE(IsWindowVisible(PathOf(form)));
    }

    double now_ = 0;
    std::string address_;
    std::unique_ptr<TForm1> form_;
    std::vector<std::string> published_;
};

// Every way in and out, in turn; each flips the window from the state the
// one before left.
TEST_F(PathWindowTest, F3TheMenuEscapeAndTheCloseBoxShowAndHideIt)
{
    TForm1& form = Open();
    HWND window = form.Window();
    HWND path = PathOf(form);
    ASSERT_NE(path, nullptr) << "the Path window exists, hidden, from the start";
    EXPECT_FALSE(IsWindowVisible(path));
    EXPECT_EQ(Utf8Text(path), "Path");
    HWND list = GetDlgItem(path, kIdPathList);
    PostKey(form.Control(kIdEdit1), VK_F2);
    HWND sky = OwnedWindow(window, kSkyWindowClassName);
    ASSERT_TRUE(sky && IsWindowVisible(sky));

    const struct {
        const char* way;
        std::function<void()> act;
        bool shown;
    } steps[] = {
        {"F3 in the latitude field", [&] { PostKey(form.Control(kIdEdit1), VK_F3); }, true},
        {"F3 in the Path list", [&] { PostKey(list, VK_F3); }, false},
        {"F3 in the track-number field", [&] { PostKey(form.Control(kIdEdit7), VK_F3); }, true},
        {"Escape in the Path list", [&] { PostKey(list, VK_ESCAPE); }, false},
        {"F3 in the sky view", [&] { PostKey(GetDlgItem(sky, kIdSkyView), VK_F3); }, true},
        {"the close box", [&] { PostMessageW(path, WM_CLOSE, 0, 0); Pump(); }, false},
        {"the system menu's entry", [&] { PostMessageW(window, WM_SYSCOMMAND, kPathMenuCommand, 0); Pump(); }, true},
        {"F3 on the form itself", [&] { PostKey(window, VK_F3); }, false},
    };
    for (const auto& step : steps) {
        step.act();
        EXPECT_EQ(IsWindowVisible(path) != FALSE, step.shown) << "after " << step.way;
        EXPECT_TRUE(IsWindow(path)) << "it is only hidden";
    }
    EXPECT_TRUE(IsWindowVisible(sky)) << "F3 leaves the sky window as it was";
    // F2 in the Path list is the sky's key, as everywhere.
    PostKey(window, VK_F3);
    PostKey(list, VK_F2);
    EXPECT_FALSE(IsWindowVisible(sky));

    char entry[64] = {};
    ASSERT_GT(GetMenuStringA(GetSystemMenu(window, FALSE), kPathMenuCommand, entry, sizeof entry, MF_BYCOMMAND), 0);
    EXPECT_STREQ(entry, "&Path\tF3");
}

// With and without a frequency: the rows are the aircraft seen from both
// ends, best first, with the texts both programs show; the Doppler column
// only with a frequency.
TEST_F(PathWindowTest, ListsTheAircraftSeenFromBothEndsBestFirst)
{
    const struct {
        const char* keys;
        bool withDoppler;
    } cases[] = {
        {"DxLoc=JO62QM\r\nFrequencyMHz=144.3\r\n", true},
        {"DxLoc=jo62qm\r\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        TForm1& form = Open(c.keys);
        SwitchOn(form);
        ASSERT_EQ(form.station().aircraft.size(), 3U) << "all three in the box";
        OpenPath(form);
        HWND path = PathOf(form);
        HWND list = ListOf(form);
        const PathWatch& watch = form.Path()->watch();
        ASSERT_TRUE(watch.On()) << watch.StatusText();

        std::vector<std::wstring> titles{L"Call", L"Az", L"El", L"DX El", L"Cross km", L"Crossing", L"Common view"};
        if (c.withDoppler)
            titles.insert(titles.end(), {L"Doppler", L"Doppler rate", L"S/N"});
        EXPECT_EQ(ColumnTitles(list), titles);

        const auto cells = ListCells(list);
        ASSERT_EQ(cells.size(), 2U) << "the aircraft near the own station is not seen from the DX";
        EXPECT_EQ(cells[0][0], L"PTH1AB") << "crossing the middle of the path stays longest in common view";
        EXPECT_EQ(cells[1][0], L"PTH2CD");
        ASSERT_EQ(watch.Ranked().size(), 2U);
        for (std::size_t i = 0; i < cells.size(); ++i)
            EXPECT_EQ(cells[i], Cells(PathRowTextOf(watch.Ranked()[i], c.withDoppler), c.withDoppler)) << i;
        // West of the path flying towards it; east of it flying away.
        EXPECT_EQ(cells[0][4].substr(cells[0][4].size() - 2), L" L");
        EXPECT_EQ(cells[0][5].substr(0, 3), L"in ");
        EXPECT_EQ(cells[1][4].substr(cells[1][4].size() - 2), L" R");
        EXPECT_EQ(cells[1][5], L"moving away");
        if (c.withDoppler) {
            EXPECT_EQ(cells[1][7].front(), L'-') << "receding from both ends: " << Utf8FromWide(cells[1][7]);
        }

        // The status line, right before the list so readers name it by it.
        HWND status = GetDlgItem(path, kIdPathStatus);
        EXPECT_EQ(Utf8Text(status), watch.StatusText());
        EXPECT_EQ(Utf8Text(status).rfind("DX JO62QM: ", 0), 0U) << Utf8Text(status);
        EXPECT_EQ(GetWindow(status, GW_HWNDNEXT), list);
        EXPECT_EQ(form.Path()->window().Status(), watch.StatusText());

        // Each row's info tip is its whole sentence.
        for (int item = 0; item < 2; ++item) {
            wchar_t tip[512] = {};
            NMLVGETINFOTIPW ask{};
            ask.hdr.hwndFrom = list;
            ask.hdr.idFrom = kIdPathList;
            ask.hdr.code = LVN_GETINFOTIPW;
            ask.pszText = tip;
            ask.cchTextMax = static_cast<int>(std::size(tip));
            ask.iItem = item;
            SendMessageW(path, WM_NOTIFY, kIdPathList, reinterpret_cast<LPARAM>(&ask));
            const PathRow& row = watch.Ranked()[static_cast<std::size_t>(item)];
            EXPECT_EQ(Utf8FromWide(tip), PathRowTextOf(row, c.withDoppler).spoken);
        }
        Close();
    }
}

// Enter on a row and a double click on it publish what typing its number
// and Enter publish, and the selection stays on the same aircraft when a
// poll renumbers the list.
TEST_F(PathWindowTest, EnterAndADoubleClickChooseAsTheTrackNumberFieldDoes)
{
    TForm1& form = Open();
    SwitchOn(form);
    const int leaving = NumberOf(form, "PTH2CD");
    Choose(form, leaving);
    ASSERT_EQ(form.station().state.TrackCall.str(), "PTH2CD");
    const std::string typed = published_.back();
    Choose(form, NumberOf(form, "OWN3EF"));
    ASSERT_NE(published_.back(), typed);

    OpenPath(form);
    HWND list = ListOf(form);
    SetFocus(list);
    Select(list, 1);
    const auto before = published_.size();
    PostKey(list, VK_RETURN);
    EXPECT_EQ(form.station().state.TrackCall.str(), "PTH2CD");
    EXPECT_EQ(form.station().state.TrackNr, leaving);
    ASSERT_GE(published_.size(), before + 2);
    EXPECT_EQ(published_[before], "---/---/---/---") << "the reset value first, as Enter publishes it";
    EXPECT_EQ(published_.back(), typed);
    char edit7[16] = {};
    GetWindowTextA(form.Control(kIdEdit7), edit7, sizeof edit7);
    EXPECT_EQ(std::string(edit7), std::to_string(leaving));
    EXPECT_EQ(SelectedItem(list), 1) << "the chosen row stays selected";

    // The receiver lists the aircraft in another order: numbers change, the
    // selection does not.
    Answer({Leaving(), Across(), OwnOnly()});
    TimerPoll(form);
    ASSERT_NE(NumberOf(form, "PTH2CD"), leaving);
    const auto cells = ListCells(list);
    ASSERT_EQ(cells.size(), 2U);
    const int selected = SelectedItem(list);
    ASSERT_GE(selected, 0);
    EXPECT_EQ(cells[static_cast<std::size_t>(selected)][0], L"PTH2CD");

    // A double click on the other row chooses it, by its new number.
    const int other = 1 - selected;
    RECT row{};
    row.left = LVIR_BOUNDS;
    SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(other), reinterpret_cast<LPARAM>(&row));
    const LPARAM at = MAKELPARAM(row.left + 10, (row.top + row.bottom) / 2);
    SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(list, WM_LBUTTONUP, 0, at);
    SendMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    SendMessageW(list, WM_LBUTTONUP, 0, at);
    Pump();
    EXPECT_EQ(form.station().state.TrackCall.str(), "PTH1AB");
    EXPECT_EQ(form.station().state.TrackNr, NumberOf(form, "PTH1AB"));
    EXPECT_EQ(published_.back().rfind("PTH1AB/", 0), 0U) << published_.back();
}

// Between polls the followed aircraft's row is moved on to each second, as
// the rotator's prediction moves it; the others keep the poll's texts.
TEST_F(PathWindowTest, TheFollowedRowMovesOnOnceASecond)
{
    TForm1& form = Open("DxLoc=JO62QM\r\nFrequencyMHz=144\r\n");
    SwitchOn(form);
    Choose(form, NumberOf(form, "PTH1AB"));
    OpenPath(form);
    HWND list = ListOf(form);
    const auto polled = ListCells(list);
    ASSERT_EQ(polled.size(), 2U);
    ASSERT_EQ(polled[0][0], L"PTH1AB");

    now_ += 5;
    // The next tick comes within a second; a busy machine may hold it back.
    for (int waited = 0; waited < 5000 && ListCells(list)[0] == polled[0]; waited += 100)
        Pump(100);
    const AircraftRecord* followed = nullptr;
    for (const AircraftRecord& a : form.station().aircraft)
        if (a.callSign == "PTH1AB")
            followed = &a;
    ASSERT_NE(followed, nullptr);
    const auto moved = form.Path()->watch().Now(*followed, now_, 30);
    ASSERT_TRUE(moved.has_value());
    const auto cells = ListCells(list);
    EXPECT_EQ(cells[0], Cells(PathRowTextOf(*moved, true), true));
    EXPECT_NE(cells[0][6], polled[0][6]) << "five seconds less in common view";
    EXPECT_NE(cells[0][1], polled[0][1]) << "the own azimuth moves on";
    EXPECT_EQ(cells[1], polled[1]) << "only the followed row moves";
}

// The dialog: the texts as they stand, a line that says what they give as
// they are typed, Escape changing nothing and Enter keeping the texts as typed,
// an unusable one turning the path off with its reason everywhere the path
// shows; written at close.
TEST_F(PathWindowTest, TheDxDialogSaysWhyAndOnlyOkChangesThePath)
{
    TForm1& form = Open("DxLoc=JO62QM\r\nDxAlt=35\r\nPathMinEl=0.5\r\nFrequencyMHz=432\r\nAutoFollow=0\r\n");
    SwitchOn(form);
    OpenPath(form);
    PostKey(form.Control(kIdEdit1), VK_F2);
    const PathLink& link = *form.Path();
    ASSERT_TRUE(link.watch().On());
    const std::string onText = link.watch().StatusText();
    HWND bar = form.Control(kIdStatusBar1);
    const int part = StatusIndicators::kFirstPart + link.Indicator();
    char mark[16] = {};
    SendMessageA(bar, SB_GETTEXTA, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(mark));
    EXPECT_STREQ(mark, "DX");
    EXPECT_EQ(form.Indicators().FullText(link.Indicator()), onText);
    const HICON onIcon = reinterpret_cast<HICON>(SendMessageA(bar, SB_GETICON, static_cast<WPARAM>(part), 0));
    EXPECT_NE(onIcon, nullptr) << "a coloured square in front of the mark";

    const auto doubleClick = [&] {
        RECT panel{};
        SendMessageA(bar, SB_GETRECT, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(&panel));
        SendMessageA(bar, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM((panel.left + panel.right) / 2, 5));
    };
    const UINT menuCommand = MenuCommand(GetSystemMenu(form.Window(), FALSE), "&DX station...");
    ASSERT_NE(menuCommand, 0U) << "the system menu has the dialog, for the keyboard";

    // Escape, in a dialog reached by a double click on the indicator:
    // nothing changes.
    std::string live;
    ASSERT_TRUE(WithDialog(kPathDialogTitle, doubleClick, [&](HWND dialog) {
        const struct {
            int id;
            const char* text;
        } shown[] = {{kIdPathDxLocator, "JO62QM"}, {kIdPathDxHeight, "35"}, {kIdPathMinElevation, "0.5"},
                     {kIdPathFrequency, "432"}};
        for (const auto& s : shown)
            EXPECT_EQ(Utf8Text(GetDlgItem(dialog, s.id)), s.text);
        EXPECT_EQ(SendMessageW(GetDlgItem(dialog, kIdPathAutoFollow), BM_GETCHECK, 0, 0), BST_UNCHECKED);
        EXPECT_EQ(Utf8Text(GetDlgItem(dialog, kIdPathDialogStatus)), onText);
        EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kIdPathDxLocator));
        // Tab goes through the fields in their order, then OK and Cancel.
        const int order[] = {kIdPathDxLocator,  kIdPathDxHeight,      kIdPathMinElevation,
                             kIdPathFrequency,  kIdPathAutoFollow,    kIdPathHorizon,
                             kIdPathHorizonBrowse, kIdPathDxHorizon, kIdPathDxHorizonBrowse,
                             kIdPathRefraction, IDOK,                 IDCANCEL,
                             kIdPathDxLocator};
        for (std::size_t i = 0; i + 1 < std::size(order); ++i)
            EXPECT_EQ(GetNextDlgTabItem(dialog, GetDlgItem(dialog, order[i]), FALSE), GetDlgItem(dialog, order[i + 1]))
                << "Tab after " << order[i];
        TypeInto(dialog, kIdPathDxLocator, "JO62Q");
        live = Utf8Text(GetDlgItem(dialog, kIdPathDialogStatus));
        PostMessageW(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 1);
    }));
    EXPECT_NE(live.find("must have six characters"), std::string::npos) << live;
    EXPECT_TRUE(link.watch().On());
    EXPECT_EQ(form.Path()->window().Rows().size(), 2U);
    EXPECT_EQ(LoadPathSettings(form.station().settings).dxLocator, "JO62QM") << "the settings keep their text";

    // From the sky: its system menu, and the view's context menu (the
    // keyboard's menu key), whose one entry Enter takes. Alt+H leads to the
    // height.
    HWND sky = OwnedWindow(form.Window(), kSkyWindowClassName);
    ASSERT_NE(sky, nullptr);
    // The dialog's own loop reads the keys: the focus is looked at a
    // moment after Alt+H, from a timer of that loop.
    static int focusAfterAltH = 0;
    focusAfterAltH = 0;
    ASSERT_TRUE(WithDialog(kPathDialogTitle,
                           [&] { SendMessageW(sky, WM_SYSCOMMAND, kSkyDxStationCommand, 0); },
                           [&](HWND) {
                               PostMessageW(GetFocus(), WM_SYSCHAR, 'h', static_cast<LPARAM>(1) << 29);
                               SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR timer, DWORD) {
                                   KillTimer(nullptr, timer);
                                   focusAfterAltH = GetDlgCtrlID(GetFocus());
                                   PostMessageW(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 1);
                               });
                           }));
    static std::vector<std::string> menuEntries;
    menuEntries.clear();
    ASSERT_TRUE(WithDialog(kPathDialogTitle,
                           [&] {
                               const UINT_PTR menuTimer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
                                   HWND popup = FindWindowW(L"#32768", nullptr);
                                   if (!popup || !menuEntries.empty())
                                       return;
                                   HMENU menu = reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
                                   for (int i = 0; menu && i < GetMenuItemCount(menu); ++i) {
                                       char text[64] = {};
                                       GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
                                       menuEntries.emplace_back(text);
                                   }
                                   PostMessageW(popup, WM_KEYDOWN, VK_DOWN, 1);
                                   PostMessageW(popup, WM_KEYDOWN, VK_RETURN, 1);
                               });
                               SendMessageW(GetDlgItem(sky, kIdSkyView), WM_CONTEXTMENU,
                                            reinterpret_cast<WPARAM>(GetDlgItem(sky, kIdSkyView)), -1);
                               KillTimer(nullptr, menuTimer);
                           },
                           [&](HWND dialog) { EndDialog(dialog, IDCANCEL); }));
    EXPECT_EQ(menuEntries, (std::vector<std::string>{"&DX station...", "&Link budget..."}));

    // Enter, in a dialog reached by the main window's system menu, with a
    // locator that cannot be used.
    ASSERT_TRUE(WithDialog(kPathDialogTitle, [&] { SendMessageW(form.Window(), WM_SYSCOMMAND, menuCommand, 0); },
                           [&](HWND dialog) {
                               TypeInto(dialog, kIdPathDxLocator, "JO62Q");
                               TypeInto(dialog, kIdPathFrequency, "144");
                               SendMessageW(GetDlgItem(dialog, kIdPathAutoFollow), BM_CLICK, 0, 0);
                               SetFocus(GetDlgItem(dialog, kIdPathFrequency));
                               PostMessageW(GetFocus(), WM_KEYDOWN, VK_RETURN, 1);
                           }));
    EXPECT_EQ(focusAfterAltH, kIdPathDxHeight) << "Alt+H leads to the DX height";
    EXPECT_FALSE(link.watch().On());
    EXPECT_EQ(link.watch().StatusText(), live) << "the reason the dialog showed";
    EXPECT_EQ(form.Path()->window().Status(), live);
    EXPECT_EQ(Utf8Text(GetDlgItem(PathOf(form), kIdPathStatus)), live);
    EXPECT_EQ(ListCells(ListOf(form)).size(), 0U);
    EXPECT_EQ(form.Indicators().FullText(link.Indicator()), live);
    EXPECT_NE(reinterpret_cast<HICON>(SendMessageA(bar, SB_GETICON, static_cast<WPARAM>(part), 0)), onIcon)
        << "another colour when the path is refused";
    EXPECT_FALSE(link.DxAzimuth().has_value()) << "no DX direction in the sky";
    TimerPoll(form);
    EXPECT_EQ(ListCells(ListOf(form)).size(), 0U) << "and none after the next poll";

    // Written at close, as typed.
    PostMessageW(form.Window(), WM_CLOSE, 0, 0);
    Pump(300);
    const std::string written = FileText("Avistrel.ini");
    EXPECT_NE(written.find("DxLoc=JO62Q\r\nDxAlt=35\r\nPathMinEl=0.5\r\nFrequencyMHz=144\r\nAutoFollow=1\r\n"),
              std::string::npos)
        << written;
}

// After a poll, auto-follow (when on) takes the best aircraft of the path
// whenever the followed one is not seen from both ends; with nothing seen
// from both ends it leaves the choice alone.
TEST_F(PathWindowTest, AutoFollowChoosesTheBestAfterAPoll)
{
    const struct {
        const char* autoFollow;
        const char* afterTimerPoll;
    } cases[] = {{"1", "PTH1AB"}, {"0", "OWN3EF"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("AutoFollow=") + c.autoFollow);
        Answer({Across(), Leaving(), OwnOnly()});
        TForm1& form = Open(std::string("DxLoc=JO62QM\r\nAutoFollow=") + c.autoFollow + "\r\n");
        SwitchOn(form);
        const bool on = std::string(c.autoFollow) == "1";
        // Switching on polls once: nothing was followed.
        EXPECT_EQ(form.station().state.TrackCall.str(), on ? "PTH1AB" : "");
        if (on) {
            EXPECT_EQ(published_.back().rfind("PTH1AB/", 0), 0U) << published_.back();
        }

        // The operator takes one the DX cannot see; the next timer poll
        // takes it back to the best.
        Choose(form, NumberOf(form, "OWN3EF"));
        ASSERT_EQ(form.station().state.TrackCall.str(), "OWN3EF");
        TimerPoll(form);
        EXPECT_EQ(form.station().state.TrackCall.str(), c.afterTimerPoll);
        EXPECT_EQ(published_.back().rfind(std::string(c.afterTimerPoll) + "/", 0), 0U) << published_.back();

        // Nothing seen from both ends: as without the path.
        Choose(form, NumberOf(form, "PTH2CD"));
        Answer({OwnOnly()});
        TimerPoll(form);
        EXPECT_EQ(form.station().state.TrackCall.str(), "PTH2CD");
        EXPECT_EQ(published_.back(), "---/---/---/---") << "the followed aircraft is gone";
        Close();
    }
}

// A narrow peak at 14 degrees from the own station hides PTH1AB, the best of
// the path without it: not listed, not followed by auto-follow, dimmed in
// the sky under the silhouette. Spoilt while running, the file is read again
// at the next poll and the path falls back to the lowest elevation.
TEST_F(PathWindowTest, AProfileHidesTheBestAircraftFromTheListAndFromAutoFollow)
{
    std::ofstream("peak.hrz", std::ios::binary) << "azimuth,elevation\r\n0,0\r\n13.4,0\r\n14.0,4\r\n14.6,0\r\n";
    TForm1& form = Open("DxLoc=JO62QM\r\nAutoFollow=1\r\nHorizon=peak.hrz\r\n");
    SwitchOn(form);
    OpenPath(form);
    PostKey(form.Control(kIdEdit1), VK_F2);
    const PathLink& link = *form.Path();
    ASSERT_EQ(form.Path()->window().Rows().size(), 1U);
    EXPECT_EQ(form.Path()->window().Rows()[0].text.callSign, "PTH2CD");
    EXPECT_EQ(ListCells(ListOf(form)).size(), 1U);
    EXPECT_EQ(form.station().state.TrackCall.str(), "PTH2CD");
    EXPECT_EQ(published_.back().rfind("PTH2CD/", 0), 0U) << published_.back();
    const std::string status = Utf8Text(GetDlgItem(PathOf(form), kIdPathStatus));
    EXPECT_TRUE(status.ends_with(". Horizon: peak.hrz. DX horizon: none.")) << status;

    SkyView& view = form.Sky()->window().View();
    EXPECT_GT(view.Horizon().size(), 360U) << "the silhouette, a point a degree at least";
    EXPECT_TRUE(link.watch().BehindOwnHorizon(14.06, 1.09, 264.5));

    std::ofstream("peak.hrz", std::ios::binary) << "0,0\r\n13.4,0\r\n14.0,x\r\n14.6,0\r\n";
    const auto written = std::filesystem::last_write_time("peak.hrz");
    std::filesystem::last_write_time("peak.hrz", written + std::chrono::seconds(5));
    TimerPoll(form);
    EXPECT_EQ(form.Path()->window().Rows().size(), 2U);
    EXPECT_EQ(form.station().state.TrackCall.str(), "PTH2CD") << "still seen from both ends: kept";
    const std::string fallback = Utf8Text(GetDlgItem(PathOf(form), kIdPathStatus));
    EXPECT_TRUE(fallback.ends_with(". Horizon file \"peak.hrz\", line 3: \"x\" is not an elevation. Your end counts "
                                   "the lowest elevation alone. DX horizon: none."))
        << fallback;
    EXPECT_TRUE(view.Horizon().empty());
    DeleteFileA("peak.hrz");
}

// The dialog's horizon fields: what each file gives under the path's line,
// the fields kept at OK.
TEST_F(PathWindowTest, TheDxDialogSummarisesEachHorizon)
{
    std::ofstream("ridge.txt", std::ios::binary) << "0 1\n90 2.5\n192 8.4\n270 3\n";
    TForm1& form = Open();
    std::string summary;
    ASSERT_TRUE(WithDialog(kPathDialogTitle, [&] { form.Path()->OpenDialog(); }, [&](HWND dialog) {
        TypeInto(dialog, kIdPathHorizon, "ridge.txt");
        TypeInto(dialog, kIdPathDxHorizon, "none.txt");
        TypeInto(dialog, kIdPathRefraction, "4/3");
        summary = Utf8Text(GetDlgItem(dialog, kIdPathDialogStatus));
        SetFocus(GetDlgItem(dialog, kIdPathRefraction));
        PostMessageW(GetFocus(), WM_KEYDOWN, VK_RETURN, 1);
    }));
    const std::size_t first = summary.find("\r\n");
    ASSERT_NE(first, std::string::npos) << summary;
    EXPECT_TRUE(summary.substr(0, first).ends_with(
        ". Horizon: ridge.txt. Horizon file \"none.txt\" was not found. The DX end counts the lowest elevation "
        "alone. Refraction k = 1.333."))
        << summary;
    EXPECT_EQ(summary.substr(first),
              "\r\nHorizon: 4 points, highest 8.4\xc2\xb0 at 192\xc2\xb0\r\nHorizon file \"none.txt\" was not found.");
    const PathSettings kept = LoadPathSettings(form.station().settings);
    EXPECT_EQ(kept.horizon, "ridge.txt");
    EXPECT_EQ(kept.dxHorizon, "none.txt");
    EXPECT_EQ(kept.refraction, "4/3");
    DeleteFileA("ridge.txt");
}

// The sky view: a ring of the DX colour around each aircraft seen from both
// ends, none around the other, and the DX direction drawn while the path is
// on.
TEST_F(PathWindowTest, TheSkyViewRingsBothEndsAndPointsToTheDx)
{
    const struct {
        const char* keys;
        bool on;
    } cases[] = {{"DxLoc=JO62QM\r\n", true}, {"DxLoc=\r\n", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        TForm1& form = Open(c.keys);
        SwitchOn(form);
        PostKey(form.Control(kIdEdit1), VK_F2);
        HWND sky = OwnedWindow(form.Window(), kSkyWindowClassName);
        ASSERT_TRUE(sky && IsWindowVisible(sky));
        HWND view = GetDlgItem(sky, kIdSkyView);
        const SkyFrame frame = FrameOf(view);
        for (const AircraftRecord& a : form.station().aircraft) {
            const auto p = SkyPointOf(frame, a.azimuth, a.elevation);
            ASSERT_TRUE(p.has_value()) << a.callSign;
            // Left of the mark: its label is on the right.
            const POINT ring = Rounded(p->x - kSkyBothEndsRadius, p->y);
            const bool ringed = c.on && a.callSign != "OWN3EF";
            EXPECT_EQ(PixelAt(view, ring) == kDxColour, ringed) << a.callSign;
        }
        // Screen readers hear it too, in the view's text: each aircraft's
        // line after "Sky view, 3 aircraft: ", ended by "; ".
        const std::string text = Utf8Text(view);
        const std::size_t list = text.find("Sky view, 3 aircraft: ");
        ASSERT_NE(list, std::string::npos) << text;
        for (const char* call : {"PTH1AB:", "PTH2CD:", "OWN3EF:"}) {
            const std::size_t at = text.find(call, list);
            ASSERT_NE(at, std::string::npos) << call << " in " << text;
            const std::string line = text.substr(at, text.find("; ", at) - at);
            const bool said = line.find("(seen from both ends)") != std::string::npos;
            EXPECT_EQ(said, c.on && std::string(call) != "OWN3EF:") << line;
        }

        // Halfway out along the DX direction: 17.7 degrees on the great circle.
        const double azimuth = 17.7 * 3.14159265358979 / 180.0;
        int onLine = 0;
        for (int out = -2; out <= 2; ++out) {
            const double r = frame.radius * 0.5 + out;
            if (PixelAt(view, Rounded(frame.centreX + std::sin(azimuth) * r, frame.centreY - std::cos(azimuth) * r)) ==
                kDxColour)
                ++onLine;
        }
        EXPECT_EQ(onLine > 0, c.on) << "the DX direction";
        if (c.on) {
            ASSERT_TRUE(form.Path()->DxAzimuth().has_value());
            EXPECT_NEAR(*form.Path()->DxAzimuth(), 17.7, 0.1);
        } else {
            // No DX station: the indicator's square is the grey of a
            // rotator that is off, and says why.
            HWND bar = form.Control(kIdStatusBar1);
            const auto icon = [bar](int index) {
                return SendMessageW(bar, SB_GETICON, static_cast<WPARAM>(StatusIndicators::kFirstPart + index), 0);
            };
            EXPECT_EQ(icon(form.Path()->Indicator()), icon(form.Path()->Indicator() - 1));
            EXPECT_EQ(form.Indicators().FullText(form.Path()->Indicator()), "No DX station set.");
        }
        Close();
    }
}

// The Link budget dialog from the main window's system menu and the sky
// window's: the keys' texts in Tab order, a line that says what they give or
// why the budget is off; OK keeps them as typed and turns the budget off, not
// the path; Escape changes nothing.
TEST_F(PathWindowTest, TheBudgetDialogSaysWhyAndKeepsThePath)
{
    TForm1& form = Open("DxLoc=JO62QM\r\nFrequencyMHz=432\r\nRequiredSnrDb=-21\r\n");
    SwitchOn(form);
    OpenPath(form);
    PostKey(form.Control(kIdEdit1), VK_F2);
    const PathLink& link = *form.Path();
    ASSERT_TRUE(link.watch().BudgetOn());
    const UINT menuCommand = MenuCommand(GetSystemMenu(form.Window(), FALSE), "&Link budget...");
    ASSERT_NE(menuCommand, 0U);

    static int focusAfterAltB = 0;
    focusAfterAltB = 0;
    std::string shown;
    const std::string why = "Bandwidth \"0\" must be a number of Hz above 0 up to 1000000. The link budget is off; "
                            "the path itself still works.";
    ASSERT_TRUE(WithDialog(kBudgetDialogTitle, [&] { SendMessageW(form.Window(), WM_SYSCOMMAND, menuCommand, 0); },
                           [&](HWND dialog) {
                               const struct {
                                   int id;
                                   const char* text;
                               } fields[] = {{kIdBudgetPower, "100"},      {kIdBudgetGain, "15"},
                                             {kIdBudgetDxGain, "15"},      {kIdBudgetNoiseFigure, "2"},
                                             {kIdBudgetBandwidth, "2500"}, {kIdBudgetRequiredSnr, "-21"},
                                             {kIdBudgetLoss, "3"},         {kIdBudgetCrossSection, "20"}};
                               for (const auto& f : fields)
                                   EXPECT_EQ(Utf8Text(GetDlgItem(dialog, f.id)), f.text) << f.id;
                               EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kIdBudgetPower));
                               const int order[] = {kIdBudgetPower,     kIdBudgetGain,         kIdBudgetDxGain,
                                                    kIdBudgetNoiseFigure, kIdBudgetBandwidth,  kIdBudgetRequiredSnr,
                                                    kIdBudgetLoss,      kIdBudgetCrossSection, kIdBudgetOrder,
                                                    IDOK,               IDCANCEL,              kIdBudgetPower};
                               for (std::size_t i = 0; i + 1 < std::size(order); ++i)
                                   EXPECT_EQ(GetNextDlgTabItem(dialog, GetDlgItem(dialog, order[i]), FALSE),
                                             GetDlgItem(dialog, order[i + 1]))
                                       << "Tab after " << order[i];
                               // The hand-worked 432 MHz row: 20 dBsm, margin 3.9 dB.
                               shown = Utf8Text(GetDlgItem(dialog, kIdBudgetDialogStatus));
                               TypeInto(dialog, kIdBudgetBandwidth, "0");
                               EXPECT_EQ(Utf8Text(GetDlgItem(dialog, kIdBudgetDialogStatus)), why);
                               SendMessageW(GetDlgItem(dialog, kIdBudgetOrder), CB_SETCURSEL, 1, 0);
                               PostMessageW(GetFocus(), WM_SYSCHAR, 'b', static_cast<LPARAM>(1) << 29);
                               SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR timer, DWORD) {
                                   KillTimer(nullptr, timer);
                                   focusAfterAltB = GetDlgCtrlID(GetFocus());
                                   PostMessageW(GetFocus(), WM_KEYDOWN, VK_RETURN, 1);
                               });
                           }));
    EXPECT_EQ(shown, "At 432.000 MHz: noise -168.0 dBW; an aircraft of 20.0 dBsm 250 km from both ends gives S/N "
                     "-17.1 dB, margin 3.9 dB.");
    EXPECT_EQ(focusAfterAltB, kIdBudgetBandwidth) << "Alt+B leads to the bandwidth";
    EXPECT_TRUE(link.watch().On());
    EXPECT_FALSE(link.watch().BudgetOn());
    const std::string status = Utf8Text(GetDlgItem(PathOf(form), kIdPathStatus));
    EXPECT_EQ(status.rfind("DX JO62QM: ", 0), 0U) << status;
    EXPECT_NE(status.find(why), std::string::npos) << status;
    const auto cells = ListCells(ListOf(form));
    ASSERT_EQ(cells.size(), 2U) << "the path still lists its aircraft";
    EXPECT_EQ(cells[0][9], L"\u2013") << "no S/N with the budget off";

    // From the sky window's system menu: Escape keeps the texts.
    HWND sky = OwnedWindow(form.Window(), kSkyWindowClassName);
    ASSERT_NE(sky, nullptr);
    ASSERT_TRUE(WithDialog(kBudgetDialogTitle, [&] { SendMessageW(sky, WM_SYSCOMMAND, kSkyBudgetCommand, 0); },
                           [&](HWND dialog) {
                               EXPECT_EQ(Utf8Text(GetDlgItem(dialog, kIdBudgetBandwidth)), "0");
                               TypeInto(dialog, kIdBudgetBandwidth, "500");
                               PostMessageW(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 1);
                           }));
    EXPECT_EQ(LoadBudgetSettings(form.station().settings).bandwidthHz, "0");

    PostMessageW(form.Window(), WM_CLOSE, 0, 0);
    Pump(300);
    const std::string written = FileText("Avistrel.ini");
    // The keys the file lacked after the path's; RequiredSnrDb where it stood.
    EXPECT_NE(written.find("AutoFollow=0\r\nHorizon=\r\nDxHorizon=\r\nPathRefraction=1\r\n"
                           "TxPowerW=100\r\nAntGainDbi=15\r\nDxAntGainDbi=15\r\nNoiseFigureDb=2\r\n"
                           "BandwidthHz=0\r\nLinkLossDb=3\r\nRcsDbsm=20\r\nPathRank=margin\r\n"),
              std::string::npos)
        << written;
    EXPECT_NE(written.find("FrequencyMHz=432\r\nRequiredSnrDb=-21\r\n"), std::string::npos) << written;
}

// With PathRank=margin the heavy leaving the path comes first and auto-follow
// takes it; the sky view's rings take the margin's shades, with a legend.
TEST_F(PathWindowTest, TheMarginOrdersTheRowsAndShadesTheRings)
{
    ReadsbAircraft light = Across();
    light.Set("category", "\"A1\"");
    ReadsbAircraft heavy = Leaving();
    heavy.Set("category", "\"A5\"");
    Answer({light, heavy, OwnOnly()});
    TForm1& form = Open("DxLoc=JO62QM\r\nFrequencyMHz=144.3\r\nAutoFollow=1\r\nPathRank=margin\r\n");
    SwitchOn(form);
    OpenPath(form);
    const auto cells = ListCells(ListOf(form));
    ASSERT_EQ(cells.size(), 2U);
    EXPECT_EQ(cells[0][0], L"PTH2CD") << "by margin, not by time in common view";
    EXPECT_EQ(form.station().state.TrackCall.str(), "PTH2CD");
    EXPECT_EQ(cells[0][9].substr(cells[0][9].size() - 3), L" dB") << Utf8FromWide(cells[0][9]);

    PostKey(form.Control(kIdEdit1), VK_F2);
    HWND sky = OwnedWindow(form.Window(), kSkyWindowClassName);
    ASSERT_TRUE(sky && IsWindowVisible(sky));
    HWND view = GetDlgItem(sky, kIdSkyView);
    const SkyFrame frame = FrameOf(view);
    const PathWatch& watch = form.Path()->watch();
    for (const PathRow& row : watch.Ranked()) {
        const AircraftRecord& a = row.aircraft;
        const auto p = SkyPointOf(frame, a.azimuth, a.elevation);
        ASSERT_TRUE(p.has_value()) << a.callSign;
        const MarginShadeStyle& style = StyleOf(*ShadeOf(row.figures));
        // Below the mark, clear of its label and of the chosen one's rings.
        const POINT ring = Rounded(p->x, p->y + kSkyBothEndsRadius);
        if (a.callSign != "PTH2CD") {
            EXPECT_EQ(PixelAt(view, ring), RGB(style.red, style.green, style.blue)) << a.callSign;
        }
    }
    EXPECT_NE(ShadeOf(watch.Ranked()[0].figures), ShadeOf(watch.Ranked()[1].figures))
        << "a heavy and a light apart";
    const std::string text = Utf8Text(view);
    EXPECT_NE(text.find(MarginLegendSentence()), std::string::npos) << text;
    // The legend's rings, in its corner.
    RECT client{};
    GetClientRect(view, &client);
    // Down the column through the legend's ring centres.
    const LONG x = 6 + std::lround(kSkyBothEndsRadius) + 1;
    int legendInk = 0;
    for (LONG y = client.bottom - 80; y < client.bottom; ++y)
        legendInk += PixelAt(view, {x, y}) == RGB(kMarginShades[2].red, kMarginShades[2].green, kMarginShades[2].blue);
    EXPECT_GT(legendInk, 0) << "the grey ring of the legend";
}

// A right click on the status bar offers the entries the program put into
// the system menu, in its order.
TEST_F(PathWindowTest, TheStatusBarsMenuListsTheSystemMenusEntries)
{
    TForm1& form = Open();
    static std::vector<std::string> entries;
    entries.clear();
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
        HWND popup = FindWindowW(L"#32768", nullptr);
        if (!popup || !entries.empty())
            return;
        HMENU menu = reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
        for (int i = 0; menu && i < GetMenuItemCount(menu); ++i) {
            char text[64] = {};
            GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
            entries.emplace_back(text);
        }
        EndMenu();
    });
    HWND bar = form.Control(kIdStatusBar1);
    NMMOUSE click{};
    click.hdr.hwndFrom = bar;
    click.hdr.idFrom = kIdStatusBar1;
    click.hdr.code = static_cast<UINT>(NM_RCLICK);
    click.dwItemSpec = 1;
    SendMessageW(form.Window(), WM_NOTIFY, kIdStatusBar1, reinterpret_cast<LPARAM>(&click));
    KillTimer(nullptr, timer);
    const std::vector<std::string> wanted{"&Account...", "&Rotator...", "&Sky view\tF2", "&Path\tF3",
                                          "&DX station...", "&Link budget..."};
    EXPECT_EQ(entries, wanted);
}

} // namespace
