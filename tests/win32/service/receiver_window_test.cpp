// The Windows window with a receiver as its source: an aircraft.json
// written here, fetched through its file:// address by the curl.exe
// stand-in, and listed by the window with the look angles the Linux
// program gives for the same aircraft.
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "main_window.h"
#include "poll.h"
#include "readsb_answers.h"
#include "test_station.h"
#include "window_ids.h"

namespace {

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

std::string StatusPanelText(HWND bar, int part)
{
    char text[512] = {};
    SendMessageA(bar, SB_GETTEXTA, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(text));
    return text;
}

class ReceiverWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
        InitCommonControlsEx(&controls);
        // The stand-in first on the search path; Avistrel.ini and the
        // stand-in's record in a folder of this test's own.
        char path[32768] = {};
        GetEnvironmentVariableA("PATH", path, sizeof path);
        SetEnvironmentVariableA("PATH", (ProgramFolder() + "loopback_curl;" + path).c_str());
        CreateDirectoryA("receiver-run", nullptr);
        SetCurrentDirectoryA("receiver-run");
        DeleteFileA("Avistrel.ini");
        DeleteFileA("curl_record.txt");
    }

    std::string WriteAnswer(const std::string& name, const std::string& content)
    {
        char folder[MAX_PATH] = {};
        GetCurrentDirectoryA(MAX_PATH, folder);
        std::string path = std::string(folder) + "\\" + name;
        std::ofstream(path, std::ios::binary) << content;
        for (char& c : path)
            if (c == '\\')
                c = '/';
        return "file:///" + path;
    }
};

TEST_F(ReceiverWindowTest, ListsTheReceiversAircraftWithTheirLookAngles)
{
    std::vector<std::string> published;
    TForm1 form([&published](const std::string& text) { published.push_back(text); });
    ASSERT_TRUE(form.Create(GetModuleHandleA(nullptr), SW_SHOWNOACTIVATE));
    Station& station = form.station();
    SetUpTestStation(station);

    const ReadsbAircraft german =
        Airliner("3c6444", "DLH4AB  ", "46.912345", "12.012345", "36000").Drop("alt_geom");
    const ReadsbAircraft farAway = Airliner("a0b1c2", "UAL90   ", "40.1", "-74.2", "35000");
    const ReadsbAircraft swiss = Airliner("4b1815", "SWR123  ", "46.500000", "11.500000", "32808.3989501312");
    const std::string address = WriteAnswer("aircraft.json", ReadsbAnswer(UnixNow(), {german, farAway, swiss}));
    station.state.QueryBase = address;
    station.state.TrackNr = 2;
    station.state.TrackCall = "SWR123";

    OpenSkyTimerTimer(station);
    form.ShowLists();

    // Fetched as it stands, no box added; the far one is outside it.
    EXPECT_EQ(station.state.QueryUrl, address);
    const std::vector<std::string> tracks = form.TrackLines();
    ASSERT_EQ(tracks.size(), 2u) << (tracks.empty() ? "" : tracks.front());
    EXPECT_EQ(tracks[0].rfind("1: DLH4AB:   Az=", 0), 0u) << tracks[0];
    EXPECT_NE(tracks[0].find("(46.912345\xB0 / 12.012345\xB0 / ~10356m)"), std::string::npos) << tracks[0];
    EXPECT_EQ(tracks[1], "2: SWR123:   Az=34.6\xB0   El= 7.6\xB0   Dis= 68.3km     (46.500000\xB0 / 11.500000\xB0 / "
                         "10000m)");
    ASSERT_FALSE(published.empty());
    EXPECT_EQ(published.back(), "SWR123/34.6/7.6/68.3");

    // The service indicator speaks of the receiver now.
    HWND bar = form.Control(kIdStatusBar1);
    EXPECT_EQ(StatusPanelText(bar, form.Indicators().kFirstPart + form.ServiceIndicator()), "RX");
    const std::string full = form.Indicators().FullText(form.ServiceIndicator());
    EXPECT_EQ(full.rfind("Receiver: 3 aircraft, 2 in the box, newest ", 0), 0u) << full;

    // A file that is gone lists nothing and says so, and the next good
    // answer lists again.
    station.state.QueryBase = address + ".gone";
    OpenSkyTimerTimer(station);
    form.ShowLists();
    EXPECT_NE(form.Indicators().FullText(form.ServiceIndicator()), full);
    station.state.QueryBase = address;
    OpenSkyTimerTimer(station);
    form.ShowLists();
    EXPECT_EQ(form.TrackLines().size(), 2u);
}

} // namespace
