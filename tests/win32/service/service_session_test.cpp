// Avistrel's window polling the loopback fake service (a native process,
// see fake_opensky_host.cpp) through the curl.exe stand-in: signed in from
// the Credential Manager with the token renewed, a 429 with no query during
// its wait, a 503 with its back-off. The station's clock is moved by the
// test, so that nothing waits for real. service_scenarios.sh starts the
// fake service, runs this, and checks the service's own counts.
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "account_dialog_win32.h"
#include "credential_store.h"
#include "main_window.h"
#include "message_pump.h"
#include "poll.h"
#include "readsb_answers.h"
#include "source_settings.h"
#include "service_settings.h"
#include "test_station.h"
#include "window_ids.h"

namespace {

using std::chrono::seconds;

constexpr const char* kClientId = "field-day-client";
constexpr const char* kSecret = "Zq8-secret-on-standard-input";

std::string ProgramFolder()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    return folder.substr(0, folder.find_last_of("\\/") + 1);
}

std::string FileText(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

struct Service {
    std::string statesBase;
    std::string tokenUrl;
};

// The fake services by scenario, from the file the native host wrote.
std::map<std::string, Service> Services()
{
    char path[MAX_PATH] = {};
    GetEnvironmentVariableA("AVISTREL_FAKE_SERVICES", path, MAX_PATH);
    std::istringstream lines(FileText(path));
    std::map<std::string, Service> services;
    std::string name;
    Service service;
    while (lines >> name >> service.statesBase >> service.tokenUrl)
        services[name] = service;
    return services;
}

// The stand-in's calls so far: each one's command line.
std::vector<std::string> CurlCalls()
{
    std::istringstream record(FileText("curl_record.txt"));
    std::vector<std::string> calls;
    for (std::string line; std::getline(record, line);)
        if (line.rfind("command line: ", 0) == 0)
            calls.push_back(line);
    return calls;
}

int CallsTo(const std::string& address)
{
    int count = 0;
    for (const std::string& call : CurlCalls())
        count += call.find(address) != std::string::npos;
    return count;
}

class ServiceSessionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
        InitCommonControlsEx(&controls);
        char path[32768] = {};
        GetEnvironmentVariableA("PATH", path, sizeof path);
        SetEnvironmentVariableA("PATH", (ProgramFolder() + "loopback_curl;" + path).c_str());
        SetEnvironmentVariableA("AVISTREL_CREDENTIAL_TARGET", "Avistrel-test/service session");
        CreateDirectoryA("service-run", nullptr);
        SetCurrentDirectoryA("service-run");
    }

    void SetUp() override
    {
        services = Services();
        ASSERT_EQ(services.size(), 4u) << "no addresses from the fake service (AVISTREL_FAKE_SERVICES)";
        // The window of the test before quit the message loop as it went;
        // that is no reason for this one's polls to stop.
        MSG quit;
        while (PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        DeleteFileA("Avistrel.ini");
        DeleteFileA("curl_record.txt");
        CredentialStore::Forget();
    }
    void TearDown() override { CredentialStore::Forget(); }

    // The window, polling `service` with the clock in the test's hand.
    void Open(const Service& service)
    {
        ASSERT_TRUE(form.Create(GetModuleHandleA(nullptr), SW_SHOWNOACTIVATE));
        Station& station = form.station();
        SetUpTestStation(station);
        station.clock = [this] { return now; };
        StoreServiceSettings(station.settings, {service.tokenUrl});
        station.state.QueryBase = service.statesBase;
    }

    void Poll()
    {
        OpenSkyTimerTimer(form.station());
        form.ShowLists();
    }

    // The service's own text: the full text's first line; the day's budget
    // follows it.
    std::string Status()
    {
        const std::string full = FullStatus();
        return full.substr(0, full.find('\n'));
    }
    std::string FullStatus()
    {
        form.RefreshServiceStatus();
        return form.Indicators().FullText(form.ServiceIndicator());
    }

    std::map<std::string, Service> services;
    ServiceTime now = ServiceTime::Now();
    std::vector<std::string> published;
    TForm1 form{[this](const std::string& text) { published.push_back(text); }};
};

TEST_F(ServiceSessionTest, SignsInFromTheCredentialManagerAndRenewsItsToken)
{
    const Service& service = services["renewal"];
    ASSERT_EQ(CredentialStore::Save({kClientId, kSecret}).outcome, CredentialStore::Outcome::Done);
    Open(service);
    EXPECT_EQ(Status(), std::string("OpenSky: signing in as ") + kClientId + " at the next query");

    Poll();
    EXPECT_EQ(CallsTo(service.tokenUrl), 1);
    EXPECT_EQ(CallsTo(service.statesBase), 1);
    ASSERT_EQ(form.TrackLines().size(), 1u);
    EXPECT_EQ(form.TrackLines()[0].rfind("1: SWR123:", 0), 0u) << form.TrackLines()[0];
    EXPECT_NE(Status().find(" credits left"), std::string::npos) << Status();

    // Within the token's lifetime the token is used again ...
    now += seconds(60);
    Poll();
    EXPECT_EQ(CallsTo(service.tokenUrl), 1);
    // ... and renewed before it ends (1800 s).
    now += seconds(1700);
    Poll();
    EXPECT_EQ(CallsTo(service.tokenUrl), 2);
    EXPECT_EQ(CallsTo(service.statesBase), 3);
    EXPECT_EQ(form.TrackLines().size(), 1u);

    SendMessageA(form.Window(), WM_CLOSE, 0, 0);
    // The secret went on standard input only: not on any command line, not
    // into the settings file, which the close has written.
    for (const std::string& call : CurlCalls())
        EXPECT_EQ(call.find(kSecret), std::string::npos) << call;
    EXPECT_NE(FileText("curl_record.txt").find("standard input: "), std::string::npos);
    const std::string settings = FileText("Avistrel.ini");
    EXPECT_NE(settings.find("TokenUrl="), std::string::npos);
    EXPECT_EQ(settings.find(kSecret), std::string::npos);
    EXPECT_EQ(settings.find(kClientId), std::string::npos);
}

TEST_F(ServiceSessionTest, RateLimitWaitsWithoutQueryingAndCountsDown)
{
    const Service& service = services["quota"];
    Open(service);
    Poll();
    ASSERT_EQ(CallsTo(service.statesBase), 1);
    const std::string first = Status();
    EXPECT_EQ(first.rfind("OpenSky: rate limit reached, next try ", 0), 0u) << first;
    EXPECT_NE(first.find("(in 10:00)"), std::string::npos) << first;

    // Polls inside the wait ask nothing; the countdown moves.
    for (const int step : {10, 100, 488}) {
        now += seconds(step);
        Poll();
        EXPECT_EQ(CallsTo(service.statesBase), 1) << "after " << step << " s more";
    }
    // The window's once-a-second clock counts down between polls by itself.
    const std::string beforeTick = form.Indicators().FullText(form.ServiceIndicator());
    now += seconds(1);
    WaitPumping(1500, PumpEvents::All);
    const std::string afterTick = form.Indicators().FullText(form.ServiceIndicator());
    EXPECT_NE(afterTick, beforeTick);
    EXPECT_NE(afterTick.find("(in 0:01)"), std::string::npos) << afterTick;
    EXPECT_NE(afterTick, first);
    // The wait over, the next poll asks again.
    now += seconds(2);
    Poll();
    EXPECT_EQ(CallsTo(service.statesBase), 2);
    EXPECT_TRUE(form.TrackLines().empty());
}

double UnixNow()
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const auto ticks = (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    return static_cast<double>(ticks - 116444736000000000ULL) / 1e7;
}

// A receiver's aircraft.json in the run's folder, by its file:// address.
std::string ReceiverFile(const std::string& content)
{
    char folder[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, folder);
    std::string path = std::string(folder) + "\\aircraft.json";
    std::ofstream(path, std::ios::binary) << content;
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return "file:///" + path;
}

TEST_F(ServiceSessionTest, AReceiverBesideTheServiceIsMergedAndCarriesOnThroughA429)
{
    const Service& service = services["both"];
    Open(service);
    // SWR123 seen later by the receiver than by the service; DLH4AB by the
    // receiver alone.
    const std::string receiver = ReceiverFile(ReadsbAnswer(
        UnixNow(), {Airliner("4b1815", "SWR123  ", "46.600000", "11.600000", "32808"),
                    Airliner("3c6444", "DLH4AB  ", "46.912345", "12.012345", "36089")}));
    StoreSourceSettings(form.station().settings, {receiver});
    form.station().state.TrackNr = 1;
    form.station().state.TrackCall = "SWR123";

    for (int poll = 1; poll <= 3; ++poll) {
        SCOPED_TRACE("poll " + std::to_string(poll));
        Poll();
        // Asked once with credits, once to meet the 429, then not in its wait.
        EXPECT_EQ(CallsTo(service.statesBase), std::min(poll, 2));
        EXPECT_EQ(CallsTo(receiver), poll);
        const std::vector<std::string> tracks = form.TrackLines();
        ASSERT_EQ(tracks.size(), 2u);
        EXPECT_EQ(tracks[0].rfind("1: SWR123:   Az=", 0), 0u) << tracks[0];
        EXPECT_NE(tracks[0].find("(46.600000\xB0 / 11.600000\xB0 / 10000m)"), std::string::npos) << tracks[0];
        EXPECT_EQ(tracks[1].rfind("2: DLH4AB:   Az=", 0), 0u) << tracks[1];
        // The service's answer, or why it was not asked, under its address
        // and before the receiver's.
        const std::vector<std::string> raw = form.RawLines();
        const auto receiverHeading = std::find(raw.begin(), raw.end(), receiver);
        ASSERT_NE(receiverHeading, raw.end()) << "the receiver's heading";
        ASSERT_GE(receiverHeading - raw.begin(), 2) << raw.front();
        EXPECT_EQ(raw[0].rfind(service.statesBase + "lamin=", 0), 0u) << raw[0];
        if (poll == 1) {
            EXPECT_EQ(raw[1].rfind("[\"\"4b1815\"\",\"\"SWR123  \"\",\"\"Switzerland\"\",1700000000,", 0), 0u)
                << raw[1];
        }
        if (poll == 3) {
            EXPECT_EQ(raw[1].rfind(" -- OpenSky: rate limit reached, next try ", 0), 0u) << raw[1];
        }
        ASSERT_FALSE(published.empty());
        EXPECT_EQ(published.back().rfind("SWR123/", 0), 0u) << published.back();
        const std::string receiverText = form.Indicators().FullText(form.ReceiverIndicator());
        EXPECT_EQ(receiverText.rfind("Receiver: 2 aircraft, 2 in the box", 0), 0u) << receiverText;
        EXPECT_EQ(form.Indicators().Mark(form.ReceiverIndicator()), "RX");
        now += seconds(10);
    }
    const std::string serviceText = FullStatus();
    EXPECT_EQ(serviceText.rfind("OpenSky: rate limit reached, next try ", 0), 0u) << serviceText;
    EXPECT_NE(serviceText.find("\nA day's 400 credits last 1 h 6 min: 1 credit a query every 10 s"),
              std::string::npos)
        << serviceText;
}

TEST_F(ServiceSessionTest, ServiceUnavailableBacksOff)
{
    const Service& service = services["down"];
    Open(service);
    // The first failures are tried again at the next tick ...
    Poll();
    ASSERT_EQ(CallsTo(service.statesBase), 1);
    EXPECT_EQ(Status(), "OpenSky: HTTP 503: service unavailable");
    for (int tick = 2; tick <= 3; ++tick) {
        now += seconds(10);
        Poll();
        EXPECT_EQ(CallsTo(service.statesBase), tick);
    }
    // ... the third in a row starts the back-off: 30 s without a query.
    const std::string text = Status();
    EXPECT_EQ(text.rfind("OpenSky: HTTP 503: service unavailable; next try ", 0), 0u) << text;
    EXPECT_NE(text.find("(in 0:30)"), std::string::npos) << text;
    now += seconds(10);
    Poll();
    now += seconds(10);
    Poll();
    EXPECT_EQ(CallsTo(service.statesBase), 3) << "queried during the back-off";
    EXPECT_NE(Status().find("(in 0:10)"), std::string::npos) << Status();
    now += seconds(11);
    Poll();
    EXPECT_EQ(CallsTo(service.statesBase), 4);
    // Failing again, it waits longer.
    now += seconds(30);
    Poll();
    EXPECT_EQ(CallsTo(service.statesBase), 4) << "the back-off did not grow";
}

// Plays the operator in the account dialog from a thread of its own while
// the window's thread runs the dialog: each step is a button to press, then
// the result text awaited.
struct DialogStep {
    int button;
    std::string clientId; // typed first unless empty
    std::string secret;
    std::string awaited; // the result text to wait for; empty: none
};

std::string ItemText(HWND dialog, int id)
{
    char text[512] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

std::vector<std::string> Operate(const std::vector<DialogStep>& steps)
{
    std::vector<std::string> results;
    HWND dialog = nullptr;
    for (int i = 0; i < 200 && !dialog; ++i, Sleep(50))
        dialog = FindWindowA("#32770", AccountDialog::kTitle);
    if (!dialog)
        return {"no account dialog"};
    for (const DialogStep& step : steps) {
        if (!step.clientId.empty()) {
            SetDlgItemTextA(dialog, AccountDialog::kIdClientId, step.clientId.c_str());
            SetDlgItemTextA(dialog, AccountDialog::kIdSecret, step.secret.c_str());
        }
        SendMessageA(GetDlgItem(dialog, step.button), BM_CLICK, 0, 0);
        std::string result = ItemText(dialog, AccountDialog::kIdResult);
        for (int i = 0; i < 400 && !step.awaited.empty() && result != step.awaited; ++i, Sleep(50))
            result = ItemText(dialog, AccountDialog::kIdResult);
        results.push_back(result);
    }
    SendMessageA(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
    return results;
}

TEST_F(ServiceSessionTest, AccountDialogFromTheIndicatorAndTheSystemMenu)
{
    const Service& service = services["renewal"];
    Open(service);
    const std::string typedSecret = "typed-secret-never-written";

    // A double click on the service indicator opens it: Test signs in
    // once, apart from the poll; then the account is used for this run.
    std::vector<std::string> results;
    std::thread operatorThread([&] {
        results = Operate({
            {AccountDialog::kIdTest, "field-day-client", "wrong-secret", "OpenSky: sign-in refused: invalid client"},
            {AccountDialog::kIdTest, "field-day-client", kSecret, "Sign-in works: the service gave a token."},
            {AccountDialog::kIdThisRun, "field-day-client", typedSecret, ""},
        });
    });
    HWND bar = form.Control(kIdStatusBar1);
    RECT part{};
    SendMessageA(bar, SB_GETRECT, static_cast<WPARAM>(StatusIndicators::kFirstPart + form.ServiceIndicator()),
                 reinterpret_cast<LPARAM>(&part));
    const LPARAM middle = MAKELPARAM((part.left + part.right) / 2, (part.top + part.bottom) / 2);
    SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, middle);
    SendMessageA(bar, WM_LBUTTONUP, 0, middle);
    SendMessageA(bar, WM_LBUTTONDBLCLK, MK_LBUTTON, middle);
    SendMessageA(bar, WM_LBUTTONUP, 0, middle);
    operatorThread.join();
    ASSERT_EQ(results.size(), 3u) << (results.empty() ? "" : results[0]);
    EXPECT_EQ(results[0], "OpenSky: sign-in refused: invalid client");
    EXPECT_EQ(results[1], "Sign-in works: the service gave a token.");
    EXPECT_EQ(results[2], "Signed in for this run only; nothing was stored. The next query signs in.");
    ASSERT_TRUE(form.service().GetCredentials());
    EXPECT_EQ(form.service().GetCredentials()->clientSecret, typedSecret);
    EXPECT_EQ(Status(), "OpenSky: signing in as field-day-client at the next query");
    EXPECT_EQ(CredentialStore::Load().outcome, CredentialStore::Outcome::NotFound);
    // The trials went through curl like the poll, the secret on its input.
    EXPECT_EQ(CallsTo(service.tokenUrl), 2);

    // The keyboard's way, the system menu's entry: Sign out.
    std::thread signOut([&] { results = Operate({{AccountDialog::kIdSignOut, "", "", ""}}); });
    SendMessageA(form.Window(), WM_SYSCOMMAND, StatusIndicators::kFirstCommand, 0);
    signOut.join();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], "Signed out and removed from the secret store; polling anonymously.");
    EXPECT_FALSE(form.service().GetCredentials());
    EXPECT_EQ(Status(), "OpenSky: anonymous: 400 credits a day");

    SendMessageA(form.Window(), WM_CLOSE, 0, 0);
    for (const std::string& call : CurlCalls()) {
        EXPECT_EQ(call.find(kSecret), std::string::npos) << call;
        EXPECT_EQ(call.find("wrong-secret"), std::string::npos) << call;
    }
    EXPECT_EQ(FileText("Avistrel.ini").find(typedSecret), std::string::npos);
}

} // namespace
