// The sky window of the Windows program under wine: how the operator opens
// and closes it, a click and the keyboard choosing an aircraft through the
// track-number field's path, what it draws where, what it tells screen
// readers, and its place, range and being open kept in the settings file.
// Runs in a folder of its own: the settings file is made there. The polls
// run the curl.exe stand-in of tests/win32/dde (DLH4AB and SWR123).

#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "main_window.h"
#include "message_pump.h"
#include "sky_link.h"
#include "sky_window.h"
#include "window_ids.h"

namespace {

// Each posted message in this file is followed by this wait, so the window has handled it before
// the test reads any state; 30 ms is the default pause.
void Pump(int ms = 30) { WaitPumping(ms, PumpEvents::All); }

std::string FileText(const char* path)
{
    // Binary mode keeps the line ends exactly as written, so the checks can tell "\r\n" from "\n".
    // A file that cannot be opened yields an empty string, because the iterator pair starts at its
    // end.
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::wstring WideText(HWND window)
{
    // One extra slot makes room for the terminator that GetWindowTextW writes. The string is then
    // cut to the count of characters it returns.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// ASCII passes through unchanged and each other wide character becomes '?', so the checks on call
// signs and punctuation work whatever else the view's text holds.
std::string Narrow(const std::wstring& text)
{
    std::string narrow;
    for (const wchar_t c : text)
        narrow += c < 128 ? static_cast<char>(c) : '?';
    return narrow;
}

// Clearing the attributes first lets DeleteFileA remove a settings file left read-only. When there
// is no file, both calls simply fail and nothing changes.
void RemoveSettings()
{
    SetFileAttributesA("Avistrel.ini", FILE_ATTRIBUTE_NORMAL);
    DeleteFileA("Avistrel.ini");
}

std::string ProgramFolder()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    // The path is cut after its last separator, so "fake_curl" can be appended directly. With no
    // separator, find_last_of gives npos, npos + 1 wraps to 0, and the whole path is erased.
    folder.erase(folder.find_last_of("\\/") + 1);
    return folder;
}

// The sky window of this form, shown or not.
HWND SkyOf(HWND form)
{
    // Sky windows are found as top-level windows of their class whose owner is the form, not as
    // children of the form. The loop keeps the first one owned by this form and returns nullptr
    // when there is none.
    HWND sky = nullptr;
    while ((sky = FindWindowExW(nullptr, sky, kSkyWindowClassName, nullptr))) {
        if (GetWindow(sky, GW_OWNER) == form)
            return sky;
    }
    return nullptr;
}

bool SkyShown(HWND form)
{
    HWND sky = SkyOf(form);
    return sky && IsWindowVisible(sky);
}

SkyFrame FrameOf(HWND view, SkyRange range)
{
    RECT client;
    GetClientRect(view, &client);
    SkyFrame frame;
    frame.centreX = client.right / 2.0;
    frame.centreY = client.bottom / 2.0;
    // The frame is taken from the client rectangle: its centre, and half its shorter side less
    // kSkyMargin. For example, a 440 by 400 client gives centre (220, 200) and radius 200 -
    // kSkyMargin.
    frame.radius = std::min(client.right, client.bottom) / 2.0 - kSkyMargin;
    frame.range = range;
    return frame;
}

POINT PointOf(HWND view, SkyRange range, const AircraftRecord& aircraft)
{
    // An empty optional from SkyPointOf counts as a failure, and the point then falls back to (0,
    // 0) so the test can go on. Coordinates are rounded with lround, so 212.5 becomes 213.
    const auto p = SkyPointOf(FrameOf(view, range), aircraft.azimuth, aircraft.elevation);
    EXPECT_TRUE(p.has_value()) << aircraft.callSign << " is drawn";
    return p ? POINT{static_cast<LONG>(std::lround(p->x)), static_cast<LONG>(std::lround(p->y))} : POINT{};
}

void PostClick(HWND view, POINT at)
{
    // The press and release are posted, not sent, so they arrive through the queue as a real click
    // does. Pump lets the view handle both before the caller checks.
    PostMessageW(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    PostMessageW(view, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    Pump();
}

void PostKey(HWND window, WPARAM key)
{
    PostMessageW(window, WM_KEYDOWN, key, 1);
    // The key-up lParam sets bit 30 (key was down) and bit 31 (being released) with a repeat count
    // of 1, as a real release reports. The key-down carries only the repeat count.
    PostMessageW(window, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
    Pump();
}

// The colour the view puts at a point, read from its own printing.
COLORREF PixelAt(HWND view, POINT at)
{
    // The view paints itself into an off-screen bitmap through WM_PRINTCLIENT. The colour read
    // therefore does not depend on the window being uncovered on the screen.
    RECT client;
    GetClientRect(view, &client);
    HDC screen = GetDC(view);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
    ReleaseDC(view, screen);
    const HGDIOBJ previous = SelectObject(dc, bitmap);
    SendMessageW(view, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    const COLORREF colour = GetPixel(dc, at.x, at.y);
    // The old object goes back into the memory DC before the bitmap is deleted, because a bitmap
    // still selected into a DC should not be deleted.
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return colour;
}

class SkyWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The status bar and standard control classes are registered once for the whole suite,
        // before any form creates its status bar or the range combo box.
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
        InitCommonControlsEx(&controls);
        const std::string fakeCurl = ProgramFolder() + "fake_curl";
        // 32768 characters is the largest value an environment variable can hold. Putting
        // fake_curl first on PATH means a search for curl.exe finds that folder's copy before any
        // other.
        char path[32768] = {};
        GetEnvironmentVariableA("PATH", path, sizeof path);
        SetEnvironmentVariableA("PATH", (fakeCurl + ";" + path).c_str());
    }

    void SetUp() override
    {
        // A missing fake_curl\\curl.exe stops the test at once with a clear message. A settings
        // file left by an earlier run is then removed, so each test starts from the defaults.
        ASSERT_NE(GetFileAttributesA((ProgramFolder() + "fake_curl\\curl.exe").c_str()), INVALID_FILE_ATTRIBUTES)
            << "no curl.exe stand-in beside the test";
        RemoveSettings();
    }

    void TearDown() override
    {
        // The window is destroyed while the TForm1 object still exists, so its closing work can
        // use the object. Only then is the object released and the queue pumped.
        if (form_ && form_->Window())
            DestroyWindow(form_->Window());
        form_.reset();
        Pump(10);
        DropQuit();
        RemoveSettings();
    }

    // A closed main window posts the quit message; the next test's waits
    // must not meet it.
    static void DropQuit()
    {
        MSG quit;
        // The loop has an empty body: each PeekMessageW call removes one WM_QUIT, until none is
        // left in this thread's queue.
        while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
    }

    TForm1& Open(const std::string& settings = {})
    {
        // An empty settings text means the form starts with no file at all. Otherwise the text is
        // written under an [Avistrel] section, and the temporary stream is closed at the end of
        // the statement, before the form is created.
        if (!settings.empty())
            std::ofstream("Avistrel.ini", std::ios::binary) << "[Avistrel]\r\n" << settings;
        // The callback records each text the form publishes, in order. Tests remember
        // published_.size() and then look only at what came after.
        form_ = std::make_unique<TForm1>([this](const std::string& text) { published_.push_back(text); });
        // SW_SHOWNOACTIVATE shows the form without activating it.
        EXPECT_TRUE(form_->Create(GetModuleHandleW(nullptr), SW_SHOWNOACTIVATE));
        Pump();
        return *form_;
    }

    // Data requests on: one poll lists the stand-in's two aircraft.
    void SwitchOn(TForm1& form)
    {
        // Polls go to the loopback address with a 5 s limit. The curl.exe that SetUpTestSuite put
        // first on PATH is the one the program finds.
        form.station().state.QueryBase = "http://127.0.0.1:9/api/states/all?";
        form.station().fetchTimeoutMs = 5000;
        HWND memo1 = form.Control(kIdMemo1);
        // SendMessageW handles the click before returning, unlike PostClick. A click on the
        // raw-data list is what turns data requests on, and the asserts below then require two
        // aircraft from the poll.
        SendMessageW(memo1, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
        SendMessageW(memo1, WM_LBUTTONUP, 0, MAKELPARAM(20, 20));
        Pump();
        ASSERT_TRUE(form.station().state.Running);
        // The raw lines are joined only to show, on failure, what the poll received.
        std::string raw;
        for (const std::string& line : form.RawLines())
            raw += line + "\n";
        ASSERT_EQ(form.station().aircraft.size(), 2U) << raw;
    }

    std::unique_ptr<TForm1> form_;
    std::vector<std::string> published_;
};

TEST(SkyPlaceText, ReadsFourWholeNumbersWithAUsableSize)
{
    // Each case pairs a text with the place expected from it, or nullopt when ReadSkyPlace must
    // refuse it. The cases cover spaces, a negative x, three and five numbers, a non-digit, an
    // empty field, sizes outside the accepted range and an eleven-digit number.
    const struct {
        const char* text;
        std::optional<SkyPlace> wanted;
    } cases[] = {
        {"120,140,500,520", SkyPlace{120, 140, 500, 520}},
        {"-1800, 20 ,50,20000", SkyPlace{-1800, 20, 50, 20000}}, // a screen left of the first
        {"", std::nullopt},
        {"1,2,300", std::nullopt},
        {"1,2,300,400,5", std::nullopt},
        {"1,2,300,4x0", std::nullopt},
        {"1,,300,400", std::nullopt},
        {"0,0,49,400", std::nullopt},    // too small to use
        {"0,0,400,20001", std::nullopt}, // a garbled setting
        {"0,0,99999999999,400", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = ReadSkyPlace(c.text);
        // ASSERT stops at the first wrong accept or refuse, before the fields of an absent value
        // could be read.
        ASSERT_EQ(got.has_value(), c.wanted.has_value()) << "\"" << c.text << "\"";
        if (got) {
            EXPECT_EQ(got->x, c.wanted->x) << c.text;
            EXPECT_EQ(got->y, c.wanted->y) << c.text;
            EXPECT_EQ(got->width, c.wanted->width) << c.text;
            EXPECT_EQ(got->height, c.wanted->height) << c.text;
        }
    }
}

// Every way in, in turn: each one flips the window, the others' state as
// left by the one before. A double click on panel 1 is none of them.
TEST_F(SkyWindowTest, F2TheMenuAndADoubleClickOnPanelZeroShowAndHideIt)
{
    TForm1& form = Open();
    HWND window = form.Window();
    HWND sky = SkyOf(window);
    ASSERT_NE(sky, nullptr) << "the sky window exists, hidden, from the start";
    EXPECT_FALSE(IsWindowVisible(sky)) << "hidden at a first start";
    EXPECT_EQ(WideText(sky), L"Sky");

    HWND status = form.Control(kIdStatusBar1);
    RECT panel0{};
    RECT panel1{};
    SendMessageW(status, SB_GETRECT, 0, reinterpret_cast<LPARAM>(&panel0));
    SendMessageW(status, SB_GETRECT, 1, reinterpret_cast<LPARAM>(&panel1));
    const auto doubleClick = [status](const RECT& panel) {
        // The double click lands 5 pixels inside the panel's left edge, at its vertical middle. It
        // arrives as a real one does: press, release, double-click message, release.
        const LPARAM at = MAKELPARAM(panel.left + 5, (panel.top + panel.bottom) / 2);
        PostMessageW(status, WM_LBUTTONDOWN, MK_LBUTTON, at);
        PostMessageW(status, WM_LBUTTONUP, 0, at);
        PostMessageW(status, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
        PostMessageW(status, WM_LBUTTONUP, 0, at);
        Pump();
    };
    HWND view = GetDlgItem(sky, kIdSkyView);
    const struct {
        const char* way;
        std::function<void()> act;
        bool shown;
    } steps[] = {
        {"F2 in the latitude field", [&] { PostKey(form.Control(kIdEdit1), VK_F2); }, true},
        {"F2 in the sky view", [&] { PostKey(view, VK_F2); }, false},
        {"F2 in the track-number field", [&] { PostKey(form.Control(kIdEdit7), VK_F2); }, true},
        {"F2 in the range list", [&] { PostKey(GetDlgItem(sky, kIdSkyRange), VK_F2); }, false},
        {"a double click on panel 0", [&] { doubleClick(panel0); }, true},
        {"a double click on panel 1", [&] { doubleClick(panel1); }, true},
        {"the sky window's close box", [&] { PostMessageW(sky, WM_CLOSE, 0, 0); Pump(); }, false},
        {"the system menu's entry", [&] { PostMessageW(window, WM_SYSCOMMAND, kSkyMenuCommand, 0); Pump(); }, true},
        {"F2 on the form itself", [&] { PostKey(window, VK_F2); }, false},
    };
    // Each step starts from the state the previous one left. A double click on panel 1 must
    // therefore leave the window shown, as the panel 0 double click left it.
    for (const auto& step : steps) {
        step.act();
        EXPECT_EQ(SkyShown(window), step.shown) << "after " << step.way;
        EXPECT_TRUE(IsWindow(sky)) << "the close box only hides it";
    }

    // The menu entry reached by Alt+Space names its key.
    HMENU system = GetSystemMenu(window, FALSE);
    // The entry is read by its command id. The tab separates the label from the key shown at the
    // right of the menu.
    char entry[64] = {};
    ASSERT_GT(GetMenuStringA(system, kSkyMenuCommand, entry, sizeof entry, MF_BYCOMMAND), 0);
    EXPECT_STREQ(entry, "&Sky view\tF2");
}

TEST_F(SkyWindowTest, AClickOnAnAircraftChoosesItAsEnterInTheTrackNumberFieldDoes)
{
    TForm1& form = Open();
    SwitchOn(form);
    PostKey(form.Control(kIdEdit1), VK_F2);
    HWND sky = SkyOf(form.Window());
    ASSERT_TRUE(sky && IsWindowVisible(sky));
    HWND view = GetDlgItem(sky, kIdSkyView);
    // A copy keeps the positions the points were computed from, whatever later polls do. Index 1
    // is SWR123 (track number 2) and index 0 is DLH4AB (track number 1).
    const std::vector<AircraftRecord> aircraft = form.station().aircraft;
    ASSERT_EQ(aircraft[1].callSign, "SWR123");
    const POINT swr = PointOf(view, SkyRange::To90, aircraft[1]);
    const POINT dlh = PointOf(view, SkyRange::To90, aircraft[0]);
    // The x and y distances together must exceed 30 pixels, so a click near one mark cannot be
    // taken for the other.
    ASSERT_GT(std::abs(swr.x - dlh.x) + std::abs(swr.y - dlh.y), 30) << "the two marks stand apart";

    // Before the choice: plain marks in the text's colour.
    EXPECT_EQ(PixelAt(view, swr), GetSysColor(COLOR_WINDOWTEXT)) << "SWR123's mark where the mapping puts it";

    // Far from both marks, a click chooses nothing.
    const POINT empty{dlh.x - (swr.x - dlh.x), dlh.y - (swr.y - dlh.y)};
    PostClick(view, empty);
    EXPECT_EQ(form.station().state.TrackNr, 0) << "a click on empty sky";

    // The count is remembered so that only the texts published by this click are checked.
    const auto before = published_.size();
    PostClick(view, {swr.x + 4, swr.y - 3}); // a near miss still takes it
    // The chosen aircraft's track number is its place in the track list, counted from 1.
    EXPECT_EQ(form.station().state.TrackNr, 2);
    EXPECT_EQ(form.station().state.TrackCall.str(), "SWR123");
    ASSERT_GE(published_.size(), before + 2);
    EXPECT_EQ(published_[before], "---/---/---/---") << "the reset value first, as Enter publishes it";
    EXPECT_EQ(published_.back().rfind("SWR123/", 0), 0U) << published_.back();
    char edit7[16] = {};
    GetWindowTextA(form.Control(kIdEdit7), edit7, sizeof edit7);
    EXPECT_STREQ(edit7, "2") << "the number stands in the track-number field";
    char caption[64] = {};
    GetWindowTextA(form.Window(), caption, sizeof caption);
    EXPECT_STREQ(caption, "Avistrel = on");

    // The chosen mark is orange; the other keeps the text's colour.
    EXPECT_EQ(PixelAt(view, swr), RGB(255, 140, 0));
    EXPECT_EQ(PixelAt(view, dlh), GetSysColor(COLOR_WINDOWTEXT));

    // The range list moves the marks: a click follows the new mapping.
    HWND range = GetDlgItem(sky, kIdSkyRange);
    // Item 0 of the range list is range 10. CB_SETCURSEL sends no notification, so the
    // CBN_SELCHANGE the list would send is sent by hand.
    SendMessageW(range, CB_SETCURSEL, 0, 0);
    SendMessageW(sky, WM_COMMAND, MAKEWPARAM(kIdSkyRange, CBN_SELCHANGE), reinterpret_cast<LPARAM>(range));
    const POINT dlhAt10 = PointOf(view, SkyRange::To10, aircraft[0]);
    // The new range must move DLH4AB by more than 10 pixels, so a hit at the new point proves the
    // click uses the new mapping.
    ASSERT_GT(std::abs(dlhAt10.x - dlh.x) + std::abs(dlhAt10.y - dlh.y), 10) << "a range of 10 moves DLH4AB";
    PostClick(view, dlhAt10);
    EXPECT_EQ(form.station().state.TrackNr, 1);
    EXPECT_EQ(form.station().state.TrackCall.str(), "DLH4AB");
    EXPECT_EQ(PixelAt(view, dlhAt10), RGB(255, 140, 0));
}

// The rotator's hook: a red cross where the antenna points, gone when the
// rotator is.
TEST_F(SkyWindowTest, TheAntennasDirectionIsDrawnWhileARotatorTellsIt)
{
    TForm1& form = Open();
    PostKey(form.Control(kIdEdit1), VK_F2);
    HWND sky = SkyOf(form.Window());
    ASSERT_TRUE(sky && IsWindowVisible(sky));
    HWND view = GetDlgItem(sky, kIdSkyView);
    ASSERT_NE(form.Sky(), nullptr);
    const auto p = SkyPointOf(FrameOf(view, SkyRange::To90), 250.0, 20.0);
    ASSERT_TRUE(p.has_value());
    // On the cross's arm, clear of its ring and of the rings and spokes.
    const POINT arm{static_cast<LONG>(std::lround(p->x)) + 11, static_cast<LONG>(std::lround(p->y))};
    // The colour before is kept, so removing the rotator is checked against what was there and not
    // against a fixed background.
    const COLORREF before = PixelAt(view, arm);
    EXPECT_NE(before, RGB(220, 20, 60));
    // Angles draw the cross and nullopt removes it. The same arm pixel is read in all three
    // states.
    form.Sky()->SetRotator(SkyAngles{250.0, 20.0});
    Pump();
    EXPECT_EQ(PixelAt(view, arm), RGB(220, 20, 60));
    form.Sky()->SetRotator(std::nullopt);
    Pump();
    EXPECT_EQ(PixelAt(view, arm), before);
}

// Prediction's hook: the followed aircraft's mark moves to the place given
// for its call sign, and only for it.
TEST_F(SkyWindowTest, TheFollowedAircraftStandsWherePredictionPutsIt)
{
    TForm1& form = Open();
    SwitchOn(form);
    PostKey(form.Control(kIdEdit1), VK_F2);
    HWND sky = SkyOf(form.Window());
    ASSERT_TRUE(sky && IsWindowVisible(sky));
    HWND view = GetDlgItem(sky, kIdSkyView);
    // Setting the text "2" and posting Enter to the track-number field chooses SWR123 the way an
    // operator would.
    SetWindowTextA(form.Control(kIdEdit7), "2");
    PostMessageW(form.Control(kIdEdit7), WM_CHAR, VK_RETURN, 1);
    Pump();
    ASSERT_EQ(form.station().state.TrackCall.str(), "SWR123");
    const POINT polled = PointOf(view, SkyRange::To90, form.station().aircraft[1]);
    ASSERT_EQ(PixelAt(view, polled), RGB(255, 140, 0));

    // The predicted place is the polled one moved 12 degrees in azimuth and 2 in elevation, so its
    // point differs from the polled one.
    AircraftRecord ahead = form.station().aircraft[1];
    ahead.azimuth += 12;
    ahead.elevation += 2;
    const POINT predicted = PointOf(view, SkyRange::To90, ahead);
    const struct {
        const char* callSign;
        bool moves;
    } cases[] = {{"DLH4AB", false}, {"SWR123", true}};
    // DLH4AB goes first: a prediction for an aircraft that is not followed must leave SWR123 at
    // its polled place. Then a prediction for SWR123 moves its chosen-colour mark to the predicted
    // point.
    for (const auto& c : cases) {
        ASSERT_NE(form.Sky(), nullptr);
        form.Sky()->SetPredicted(c.callSign, SkyAngles{ahead.azimuth, ahead.elevation});
        Pump();
        EXPECT_EQ(PixelAt(view, predicted) == RGB(255, 140, 0), c.moves) << c.callSign;
        EXPECT_EQ(PixelAt(view, polled) == RGB(255, 140, 0), !c.moves) << c.callSign;
    }
    // Clearing the prediction with nullopt puts the followed mark back where the poll put it.
    form.Sky()->SetPredicted("SWR123", std::nullopt);
    Pump();
    EXPECT_EQ(PixelAt(view, polled), RGB(255, 140, 0)) << "back at the poll's place";
}

// Without a mouse: the keyboard walks the aircraft in track-list order, and
// the view's text, which screen readers read as its name, follows.
TEST_F(SkyWindowTest, TheKeyboardChoosesAndTheViewReadsLikeTheTrackList)
{
    TForm1& form = Open();
    SwitchOn(form);
    PostKey(form.Control(kIdEdit1), VK_F2);
    HWND sky = SkyOf(form.Window());
    HWND view = GetDlgItem(sky, kIdSkyView);
    ASSERT_TRUE(sky && IsWindowVisible(sky));

    // The track list has one line per aircraft, in the order the view's text and the keys are
    // expected to follow.
    const std::vector<std::string> lines = form.TrackLines();
    ASSERT_EQ(lines.size(), 2U);
    // F2 puts the keys into the picture, on the first aircraft.
    EXPECT_EQ(GetFocus(), view);
    // The text starts with the aircraft that holds the keyboard. After ". Sky view, 2 aircraft: "
    // it lists every aircraft in track-list order, separated by "; ". Before any choice, no entry
    // is marked followed.
    std::string text = Narrow(WideText(view));
    EXPECT_EQ(text.rfind("1: DLH4AB:", 0), 0U) << text;
    EXPECT_NE(text.find(". Sky view, 2 aircraft: 1: DLH4AB:"), std::string::npos) << text;
    EXPECT_NE(text.find("; 2: SWR123:"), std::string::npos) << text;
    EXPECT_EQ(text.find("(followed)"), std::string::npos) << text;

    SetFocus(view);
    Pump();
    // End moves to the last aircraft and Return chooses it. Up then moves back to the first, and
    // Space chooses that one too.
    PostKey(view, VK_END);
    PostKey(view, VK_RETURN);
    EXPECT_EQ(form.station().state.TrackNr, 2);
    text = Narrow(WideText(view));
    EXPECT_EQ(text.rfind("2: SWR123:", 0), 0U) << "the keyboard's aircraft leads: " << text;
    EXPECT_NE(text.find("(followed)"), std::string::npos) << text;
    PostKey(view, VK_UP);
    PostKey(view, VK_SPACE);
    EXPECT_EQ(form.station().state.TrackCall.str(), "DLH4AB");

    // Tab goes to the range list and back; both keep F2.
    PostKey(view, VK_TAB);
    // Tab moves the focus from the view to the range list, and from the list back to the view.
    EXPECT_EQ(GetFocus(), GetDlgItem(sky, kIdSkyRange));
    PostKey(GetFocus(), VK_TAB);
    EXPECT_EQ(GetFocus(), view);
    // The range list's label comes right before it, as readers want.
    EXPECT_EQ(GetWindow(GetDlgItem(sky, kIdSkyRangeLabel), GW_HWNDNEXT), GetDlgItem(sky, kIdSkyRange));
}

// Each case holds a settings text to start from, what the start must show, and a piece of text the
// close must write back.
struct Kept {
    const char* settings;
    bool shown;
    std::optional<SkyPlace> place; // empty: the default size, placed by the desktop
    int rangeItem;                 // 0..2: 10, 30, 90
    const char* written;           // what a close writes back
};

// A place is read as the frame's top-left corner with the client area's size. SkyPlace{120, 140,
// 500, 520} thus means a 500 by 520 client area at (120, 140).
void CheckPlace(HWND sky, const std::optional<SkyPlace>& wanted, const char* settings)
{
    RECT frame{};
    RECT client{};
    GetWindowRect(sky, &frame);
    GetClientRect(sky, &client);
    const SkyPlace got{frame.left, frame.top, client.right, client.bottom};
    // With no usable place, the position is whatever the desktop chose, so only the default 440 by
    // 480 client size is checked.
    const SkyPlace expected = wanted.value_or(SkyPlace{got.x, got.y, 440, 480});
    EXPECT_EQ(got.x, expected.x) << settings;
    EXPECT_EQ(got.y, expected.y) << settings;
    EXPECT_EQ(got.width, expected.width) << settings;
    EXPECT_EQ(got.height, expected.height) << settings;
}

TEST_F(SkyWindowTest, OpenPlaceAndRangeComeBackFromTheSettingsAndGoBackAtClose)
{
    // The third case falls back to hidden and range 90 (item 2), and writes its unusable geometry
    // back as it read it. In the fourth, 20 by 20 is too small to use, the missing range gives 90,
    // and only the start of the geometry line is checked.
    const Kept cases[] = {
        {"SkyOpen=1\r\nSkyGeometry=120,140,500,520\r\nSkyRange=30\r\n", true, SkyPlace{120, 140, 500, 520}, 1,
         "SkyOpen=1\r\nSkyGeometry=120,140,500,520\r\nSkyRange=30\r\n"},
        {"SkyOpen=0\r\nSkyGeometry=60,70,400,410\r\nSkyRange=10\r\n", false, SkyPlace{60, 70, 400, 410}, 0,
         "SkyOpen=0\r\nSkyGeometry=60,70,400,410\r\nSkyRange=10\r\n"},
        // Texts it cannot use: the defaults, and nothing placed is written.
        {"SkyOpen=yes\r\nSkyGeometry=1,2,3\r\nSkyRange=45\r\n", false, std::nullopt, 2,
         "SkyOpen=0\r\nSkyGeometry=1,2,3\r\nSkyRange=90\r\n"},
        {"SkyOpen=1\r\nSkyGeometry=10,10,20,20\r\n", true, std::nullopt, 2, "SkyOpen=1\r\nSkyGeometry="},
    };
    for (const Kept& c : cases) {
        RemoveSettings();
        TForm1& form = Open(c.settings);
        HWND window = form.Window();
        HWND sky = SkyOf(window);
        ASSERT_NE(sky, nullptr) << c.settings;
        // The != FALSE turns the BOOL into a bool for the comparison.
        EXPECT_EQ(IsWindowVisible(sky) != FALSE, c.shown) << c.settings;
        if (c.shown) {
            EXPECT_NE(GetForegroundWindow(), sky) << "restored behind the main window's focus: " << c.settings;
        }
        CheckPlace(sky, c.place, c.settings);
        EXPECT_EQ(SendMessageW(GetDlgItem(sky, kIdSkyRange), CB_GETCURSEL, 0, 0), c.rangeItem) << c.settings;
        // The close is posted to the form. The 300 ms pump leaves time for the window to go and
        // the file to be written before both are checked.
        PostMessageW(window, WM_CLOSE, 0, 0);
        Pump(300);
        EXPECT_FALSE(IsWindow(window)) << c.settings;
        const std::string written = FileText("Avistrel.ini");
        EXPECT_NE(written.find(c.written), std::string::npos) << "wrote:\n" << written;
        // The close has already destroyed the window. Resetting drops the object, and DropQuit
        // removes the quit message the close posted, before the next case opens a new form.
        form_.reset();
        DropQuit();
    }
}

// What the operator changed during the session is what the next start finds.
TEST_F(SkyWindowTest, ChangesOfTheSessionReachTheNextStart)
{
    TForm1& form = Open();
    PostKey(form.Control(kIdEdit1), VK_F2);
    HWND sky = SkyOf(form.Window());
    ASSERT_TRUE(sky && IsWindowVisible(sky));
    // AdjustWindowRectEx turns the wanted 450 by 460 client area into a frame size for the sky
    // window's own styles. After SetWindowPos the client area is then exactly 450 by 460.
    RECT frame{0, 0, 450, 460};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(sky, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(sky, GWL_EXSTYLE)));
    SetWindowPos(sky, nullptr, 200, 90, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    HWND range = GetDlgItem(sky, kIdSkyRange);
    SendMessageW(range, CB_SETCURSEL, 0, 0);
    SendMessageW(sky, WM_COMMAND, MAKEWPARAM(kIdSkyRange, CBN_SELCHANGE), reinterpret_cast<LPARAM>(range));
    PostMessageW(form.Window(), WM_CLOSE, 0, 0);
    Pump(300);
    const std::string written = FileText("Avistrel.ini");
    // The three settings changed in this session must all be in the file: open, the place set
    // above, and range 10.
    EXPECT_NE(written.find("SkyOpen=1\nSkyGeometry=200,90,450,460\nSkyRange=10\n"), std::string::npos)
        << written;
    form_.reset();
    DropQuit();

    // A second form in the same folder reads the file the first one wrote. It must show the window
    // at the same place with list item 0 (range 10) selected.
    TForm1& again = Open();
    HWND skyAgain = SkyOf(again.Window());
    ASSERT_NE(skyAgain, nullptr);
    EXPECT_TRUE(IsWindowVisible(skyAgain));
    CheckPlace(skyAgain, SkyPlace{200, 90, 450, 460}, "the next start");
    EXPECT_EQ(SendMessageW(GetDlgItem(skyAgain, kIdSkyRange), CB_GETCURSEL, 0, 0), 0);
}

} // namespace
