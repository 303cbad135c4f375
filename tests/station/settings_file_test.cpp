/*
 * Checks how IniFileLesen fills a Station's state, its window fields and its settings texts from
 * Avistrel.ini in the current folder, and how IniFileSchreiben writes them back. Each test runs in
 * a fresh folder from SettingsFileTest and either writes a file with Put or starts with none. It
 * builds a ProgramRun, reads, and often writes and reads again in a second run, comparing Contents
 * with the exact expected text. The cases fix the key order of a new file, the keeping of foreign
 * sections, line ends and keys, the cutting of long texts, the error messages and their order, and
 * the limits on the poll interval.
 */
#include "settings_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "settings_file_fixture.h"
#include "service_settings.h"

namespace {

TEST_F(SettingsFileTest, FirstStartUsesDefaultsAndCloseStoresThem)
{
    ProgramRun first;
    // A stale CurDir shows that reading sets it to the current folder rather than keeping what was
    // there.
    first.station.state.CurDir = "stale";
    IniFileLesen(first.station);
    const StationState& s = first.station.state;
    EXPECT_EQ(s.CurDir, here);
    // With no file the fields show the short default texts. Only after a write and a read do they
    // show the stored texts with four decimals.
    ExpectFields(first, {"46.0", "11.0", "650", "jn56tr", "0.7"});
    EXPECT_EQ(s.QthLat, 46);
    EXPECT_EQ(s.QthLon, 11);
    EXPECT_EQ(s.QthAlt, 650);
    EXPECT_EQ(s.ScatterRadius, 0.7);
    EXPECT_EQ(s.QueryBase, "https://opensky-network.org/api/states/all?");
    // JN56TR's centre is 46 + 35/48 = 46.729166…, the same as the fixture's ScatterLat. The hint
    // on Edit6 shows it rounded to four places.
    EXPECT_NEAR(s.ScatterLat, 46 + 35.0 / 48, 1e-9);
    EXPECT_NEAR(s.ScatterLon, 11.625, 1e-9);
    EXPECT_EQ(first.window.hints[Field::Edit6], "46.7292/11.6250");
    EXPECT_TRUE(first.window.messages.empty());
    EXPECT_FALSE(std::filesystem::exists(IniPath())) << "reading must not create the file";

    // Reset again, to show that writing sets CurDir as well.
    first.station.state.CurDir = "stale";
    IniFileSchreiben(first.station);
    EXPECT_EQ(first.station.state.CurDir, here);
    EXPECT_EQ(Contents(), kDefaultFile);

    // The second run reads back the file just written. Its fields show the stored texts with four
    // decimals, while the values are unchanged.
    ProgramRun second;
    IniFileLesen(second.station);
    ExpectFields(second, {"46.0000", "11.0000", "650.0000", "jn56tr", "0.7000"});
    EXPECT_EQ(second.station.state.QthAlt, 650);
    EXPECT_EQ(second.station.state.ScatterRadius, 0.7);
    EXPECT_TRUE(second.window.messages.empty());
}

TEST_F(SettingsFileTest, CloseStoresTheValuesNotTheFieldTexts)
{
    ProgramRun run;
    IniFileLesen(run.station);
    // The latitude value stays 46, so the file gets 46.0000 and not the field's text.
    run.window.SetFieldText(Field::Edit1, "46,5");
    // The altitude is written as 123456.500, ten characters, as many as the cut latitude text in
    // LongTextsAreCutBeforeUse.
    run.window.SetFieldText(Field::Edit4, "123456.5");
    run.window.SetFieldText(Field::Edit6, "IO91WM");
    // Either way the stored locator is IO91WM: the seven-character text does not reach the file.
    run.window.SetFieldText(Field::Edit6, "IO91WMX");
    IniFileSchreiben(run.station);
    EXPECT_EQ(Contents(), "[Avistrel]\n"
                          "Add=https://opensky-network.org/api/states/all?\n"
                          "Qth_Lat=46.0000\n"
                          "Qth_Lon=11.0000\n"
                          "Qth_Alt=123456.500\n"
                          "ScP=IO91WM\n"
                          "Radius=0.7000\n"
                          "TokenUrl=https://auth.opensky-network.org/auth/realms/opensky-network/"
                          "protocol/openid-connect/token\n"
                          "PollSeconds=10\n"
                          "Rotator=\n"
                          "RotMinEl=0\n"
                          "RotStep=1.0\n"
                          "RotatorKept=\n"
                          "SkyOpen=0\n"
                          "SkyGeometry=\n"
                          "SkyRange=90\n"
                          "Predict=1\n"
                          "PredictMaxSeconds=30\n"
                          "WindowGeometry=\n"
                          "DxLoc=\n"
                          "DxAlt=0\n"
                          "PathMinEl=0.0\n"
                          "FrequencyMHz=0\n"
                          "AutoFollow=0\n"
                          "Horizon=\n"
                          "DxHorizon=\n"
                          "PathRefraction=1\n" +
                          kBudgetDefaultLines +
                          "Receiver=\nServiceSeconds=0\nPathBox=0\nPathLeadMinutes=10\n");

    ProgramRun next;
    IniFileLesen(next.station);
    EXPECT_EQ(next.station.state.QthAlt, 123456.5);
    EXPECT_EQ(next.station.state.ScatterLocator, "IO91WM");
    // IO91WM lies west of Greenwich. Its longitude comes back as 359.875, that is 360 − 0.125, and
    // not as a negative number.
    EXPECT_NEAR(next.station.state.ScatterLon, 359.875, 1e-9);
    EXPECT_TRUE(next.window.messages.empty());
}

TEST_F(SettingsFileTest, LongTextsAreCutBeforeUse)
{
    // The 300 letters make the address far longer than any field text, yet it comes back whole.
    const std::string address = "https://example.org/" + std::string(300, 'a') + "?";
    Put("[Avistrel]\nAdd=" + address + "\nQth_Lat=46.123456789\nScP=jn56tra\n");
    ProgramRun run;
    IniFileLesen(run.station);
    EXPECT_EQ(run.station.state.QueryBase, address);
    // The 12-character latitude text is cut to 10, 46.1234567, both in the field and in the value.
    // The locator jn56tra loses its seventh letter.
    ExpectFields(run, {"46.1234567", "11.0", "650", "jn56tr"});
    EXPECT_EQ(run.station.state.QthLat, 46.1234567);
    EXPECT_EQ(run.station.state.ScatterLocator, "jn56tr");
    EXPECT_TRUE(run.window.messages.empty());
}

// One malformed file: the body of the section, the messages expected in order, the values after
// reading, and the texts of the fields in ExpectFields' order.
struct BadFile {
    const char* name;
    std::string body; // lines of section "Avistrel"
    std::vector<std::string> messages;
    double lat, lon, alt, radius;
    std::vector<std::string> fields; // Edit1, Edit2, Edit4, Edit6, Edit3
};

// Names each instance in gtest's output by the case's name rather than by its bytes.
void PrintTo(const BadFile& c, std::ostream* os) { *os << c.name; }

class SettingsMessagesTest : public SettingsFileTest, public ::testing::WithParamInterface<BadFile> {};

// Values that do not parse are used as ParseReal leaves them, shown in their
// fields as read, and reported in a fixed order, each replacing the last.
TEST_P(SettingsMessagesTest, ReportsInOrder)
{
    const BadFile& c = GetParam();
    Put("[Avistrel]\n" + c.body);
    ProgramRun run;
    IniFileLesen(run.station);
    const StationState& s = run.station.state;
    // Every message is recorded in order. Panel 0 keeps the last one, since each message replaces
    // the one before.
    EXPECT_EQ(run.window.messages, c.messages);
    EXPECT_EQ(run.window.status[0], c.messages.empty() ? "" : c.messages.back());
    EXPECT_EQ(s.QthLat, c.lat);
    EXPECT_EQ(s.QthLon, c.lon);
    EXPECT_EQ(s.QthAlt, c.alt);
    EXPECT_EQ(s.ScatterRadius, c.radius);
    ExpectFields(run, c.fields);
}

// AllBad shows the locator message last, although ScP stands before Radius in the file, so the
// report order is fixed and not the file's. Here 46,5 gives 46, and an empty or unreadable text
// gives 0. In SomeBad, 12.5x gives 125 and "1 2" gives 1, as ParseReal leaves them.
// EmptyIsNotTheDefault shows that an empty Qth_Alt gives 0 and not the default 650, while the
// missing Radius does keep 0.7.
INSTANTIATE_TEST_SUITE_P(
    Files, SettingsMessagesTest,
    ::testing::Values(
        BadFile{"AllBad", "Qth_Lat=46,5\nQth_Lon=\nQth_Alt=x7\nScP=JN5\nRadius=-\n",
                {"Lat. Error!", "Lon. Error!", "Alt. Error!", "Radius Error!", "ScatterPoint Locator Error!"},
                46, 0, 0, 0, {"46,5", "", "x7", "JN5", "-"}},
        BadFile{"SomeBad", "Qth_Lat=47\nQth_Lon=12.5x\nRadius=1 2\n",
                {"Lon. Error!", "Radius Error!"}, 47, 125, 650, 1, {"47", "12.5x", "650", "jn56tr", "1 2"}},
        BadFile{"EmptyIsNotTheDefault", "Qth_Alt=\nScP=\n", {"Alt. Error!", "ScatterPoint Locator Error!"},
                46, 11, 0, 0.7, {"46.0", "11.0", "", "", "0.7"}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(SettingsFileTest, ShortLocatorLeavesNoScatterPoint)
{
    Put("[Avistrel]\nScP=JN5\n");
    ProgramRun run;
    IniFileLesen(run.station);
    EXPECT_EQ(run.station.state.ScatterLocator, "JN5");
    // A three-character locator gives no position, so the scatter point stays at 0/0 and Edit6
    // gets no hint.
    EXPECT_EQ(run.station.state.ScatterLat, 0);
    EXPECT_EQ(run.station.state.ScatterLon, 0);
    EXPECT_FALSE(run.window.hints.count(Field::Edit6));
    EXPECT_EQ(run.window.status[0], "ScatterPoint Locator Error!");
}

TEST_F(SettingsFileTest, WindowsFileReadsAndKeepsItsOtherContent)
{
    // CRLF line ends, a comment, blank lines and foreign sections before and after, section and
    // key names in other letter cases, spaces around keys and values, and a quoted number.
    Put("; Avistrel settings\r\n"
        "[Rig]\r\n"
        "Operator=J\xFC" "rgen\r\n"
        "\r\n"
        "[AVISTREL]\r\n"
        "ADD = https://mirror.example/api/states/all? \r\n"
        " qth_lat = 48.1 \r\n"
        "Qth_Lon=\"16.3\"\r\n"
        "Qth_Alt=170\r\n"
        "Radius=1.2\r\n"
        "Extra=\xB0\r\n"
        "\r\n"
        "[Log]\r\n"
        "Qth_Lat=0\r\n");
    ProgramRun run;
    IniFileLesen(run.station);
    const StationState& s = run.station.state;
    EXPECT_EQ(s.QueryBase, "https://mirror.example/api/states/all?");
    // The Qth_Lat=0 under [Log] lies outside the section and does not replace 48.1.
    EXPECT_EQ(s.QthLat, 48.1);
    EXPECT_EQ(s.QthLon, 16.3);
    EXPECT_EQ(s.QthAlt, 170);
    EXPECT_EQ(s.ScatterRadius, 1.2);
    // ScP is missing, so the locator is the default.
    EXPECT_EQ(s.ScatterLocator, "jn56tr");
    EXPECT_TRUE(run.window.messages.empty());

    IniFileSchreiben(run.station);
    // The rewrite keeps CRLF, the foreign sections, the comment, the section name as written and
    // the unknown Extra key. The known keys get their own spelling, and the missing ones are
    // appended inside the section, before its blank line.
    EXPECT_EQ(Contents(), "; Avistrel settings\r\n"
                          "[Rig]\r\n"
                          "Operator=J\xFC" "rgen\r\n"
                          "\r\n"
                          "[AVISTREL]\r\n"
                          "Add=https://mirror.example/api/states/all?\r\n"
                          "Qth_Lat=48.1000\r\n"
                          "Qth_Lon=16.3000\r\n"
                          "Qth_Alt=170.0000\r\n"
                          "Radius=1.2000\r\n"
                          "Extra=\xB0\r\n"
                          "ScP=jn56tr\r\n"
                          "TokenUrl=https://auth.opensky-network.org/auth/realms/opensky-network/"
                          "protocol/openid-connect/token\r\n"
                          "PollSeconds=10\r\n"
                          "Rotator=\r\n"
                          "RotMinEl=0\r\n"
                          "RotStep=1.0\r\n"
                          "RotatorKept=\r\n"
                          "SkyOpen=0\r\n"
                          "SkyGeometry=\r\n"
                          "SkyRange=90\r\n"
                          "Predict=1\r\n"
                          "PredictMaxSeconds=30\r\n"
                          "WindowGeometry=\r\n"
                          "DxLoc=\r\n"
                          "DxAlt=0\r\n"
                          "PathMinEl=0.0\r\n"
                          "FrequencyMHz=0\r\n"
                          "AutoFollow=0\r\n"
                          "Horizon=\r\n"
                          "DxHorizon=\r\n"
                          "PathRefraction=1\r\n"
                          "TxPowerW=100\r\n"
                          "AntGainDbi=15\r\n"
                          "DxAntGainDbi=15\r\n"
                          "NoiseFigureDb=2\r\n"
                          "BandwidthHz=2500\r\n"
                          "RequiredSnrDb=0\r\n"
                          "LinkLossDb=3\r\n"
                          "RcsDbsm=20\r\n"
                          "PathRank=view\r\n"
                          "Receiver=\r\nServiceSeconds=0\r\nPathBox=0\r\nPathLeadMinutes=10\r\n"
                          "\r\n"
                          "[Log]\r\n"
                          "Qth_Lat=0\r\n");
}

// The rotator's keys come back as they were written by hand, and leave the
// six keys as they were.
TEST_F(SettingsFileTest, RotatorKeysKeepTheirTexts)
{
    // Keys found in the file keep their place at its start. The missing ones follow in the order a
    // new file uses.
    Put("[Avistrel]\nRotator=[::1]:4533\nRotMinEl=5\nRotStep=0.25\nScP=io91wm\n");
    ProgramRun run;
    IniFileLesen(run.station);
    // The texts come back exactly as written, an IPv6 address with its port included.
    EXPECT_EQ(run.station.settings.Text("Rotator"), "[::1]:4533");
    EXPECT_EQ(run.station.settings.Text("RotMinEl"), "5");
    EXPECT_EQ(run.station.settings.Text("RotStep"), "0.25");
    EXPECT_TRUE(run.window.messages.empty());

    // Changing the settings text is enough for the next write to store it.
    run.station.settings.Text("Rotator") = "localhost:4533";
    IniFileSchreiben(run.station);
    EXPECT_EQ(Contents(), "[Avistrel]\n"
                          "Rotator=localhost:4533\n"
                          "RotMinEl=5\n"
                          "RotStep=0.25\n"
                          "ScP=io91wm\n"
                          "Add=https://opensky-network.org/api/states/all?\n"
                          "Qth_Lat=46.0000\n"
                          "Qth_Lon=11.0000\n"
                          "Qth_Alt=650.0000\n"
                          "Radius=0.7000\n"
                          "TokenUrl=https://auth.opensky-network.org/auth/realms/opensky-network/"
                          "protocol/openid-connect/token\n"
                          "PollSeconds=10\n"
                          "RotatorKept=\n"
                          "SkyOpen=0\n"
                          "SkyGeometry=\n"
                          "SkyRange=90\n"
                          "Predict=1\n"
                          "PredictMaxSeconds=30\n"
                          "WindowGeometry=\n"
                          "DxLoc=\n"
                          "DxAlt=0\n"
                          "PathMinEl=0.0\n"
                          "FrequencyMHz=0\n"
                          "AutoFollow=0\n"
                          "Horizon=\n"
                          "DxHorizon=\n"
                          "PathRefraction=1\n" +
                          kBudgetDefaultLines +
                          "Receiver=\nServiceSeconds=0\nPathBox=0\nPathLeadMinutes=10\n");
}

// Switched off, the rotator's address waits in a key of its own; "Rotator"
// stays empty, so that a program that knows only it reads the rotator as off.
TEST_F(SettingsFileTest, AnAddressKeptWhileOffComesBack)
{
    Put("[Avistrel]\nRotator=\nRotatorKept=[::1]:4533\n");
    ProgramRun run;
    IniFileLesen(run.station);
    EXPECT_EQ(run.station.settings.Text("Rotator"), "");
    EXPECT_EQ(run.station.settings.Text("RotatorKept"), "[::1]:4533");

    run.station.settings.Text("RotatorKept") = "rotor.local:4533";
    IniFileSchreiben(run.station);
    EXPECT_NE(Contents().find("[Avistrel]\nRotator=\nRotatorKept=rotor.local:4533\n"), std::string::npos)
        << Contents();
    ProgramRun next;
    IniFileLesen(next.station);
    EXPECT_EQ(next.station.settings.Text("Rotator"), "");
    EXPECT_EQ(next.station.settings.Text("RotatorKept"), "rotor.local:4533");
}

// The prediction's keys: defaults when missing, texts kept as written by
// hand, and the keys before them untouched.
TEST_F(SettingsFileTest, PredictKeysKeepTheirTexts)
{
    // Keys out of their usual order, and a non-integer 12.5, are kept as they stand.
    Put("[Avistrel]\nPredictMaxSeconds=12.5\nPredict=0\nRotStep=0.25\n");
    ProgramRun run;
    IniFileLesen(run.station);
    EXPECT_EQ(run.station.settings.Text("Predict"), "0");
    EXPECT_EQ(run.station.settings.Text("PredictMaxSeconds"), "12.5");
    EXPECT_EQ(run.station.settings.Text("RotStep"), "0.25");
    EXPECT_TRUE(run.window.messages.empty());

    run.station.settings.Text("Predict") = "1";
    IniFileSchreiben(run.station);
    // Predict and PredictMaxSeconds stay in the file's order, with RotStep between them. The rest
    // follows in new-file order, skipping the three keys already there.
    EXPECT_EQ(Contents(), "[Avistrel]\n"
                          "PredictMaxSeconds=12.5\n"
                          "Predict=1\n"
                          "RotStep=0.25\n"
                          "Add=https://opensky-network.org/api/states/all?\n"
                          "Qth_Lat=46.0000\n"
                          "Qth_Lon=11.0000\n"
                          "Qth_Alt=650.0000\n"
                          "ScP=jn56tr\n"
                          "Radius=0.7000\n"
                          "TokenUrl=https://auth.opensky-network.org/auth/realms/opensky-network/"
                          "protocol/openid-connect/token\n"
                          "PollSeconds=10\n"
                          "Rotator=\n"
                          "RotMinEl=0\n"
                          "RotatorKept=\n"
                          "SkyOpen=0\n"
                          "SkyGeometry=\n"
                          "SkyRange=90\n"
                          "WindowGeometry=\n"
                          "DxLoc=\n"
                          "DxAlt=0\n"
                          "PathMinEl=0.0\n"
                          "FrequencyMHz=0\n"
                          "AutoFollow=0\n"
                          "Horizon=\n"
                          "DxHorizon=\n"
                          "PathRefraction=1\n" +
                          kBudgetDefaultLines +
                          "Receiver=\nServiceSeconds=0\nPathBox=0\nPathLeadMinutes=10\n");
}

// The main window's place: read as written, and written after every older
// key, whatever the file's order; only the path's newer keys follow it.
TEST_F(SettingsFileTest, WindowGeometryComesAfterTheOlderKeys)
{
    // WindowGeometry stands first in the file and stays first on rewrite. Qth_Lat follows it as a
    // stored value with four decimals.
    Put("[Avistrel]\nWindowGeometry=10,20,800,400\nQth_Lat=47.5\n");
    ProgramRun run;
    IniFileLesen(run.station);
    EXPECT_EQ(run.station.settings.Text("WindowGeometry"), "10,20,800,400");
    EXPECT_TRUE(run.window.messages.empty());

    run.station.settings.Text("WindowGeometry") = "30,40,900,500";
    IniFileSchreiben(run.station);
    const std::string written = Contents();
    // rfind from position 0 checks that the contents begin with this text.
    EXPECT_EQ(written.rfind("[Avistrel]\nWindowGeometry=30,40,900,500\nQth_Lat=47.5000\n", 0), 0u) << written;

    // A file without the key gets it at the end.
    ASSERT_TRUE(std::filesystem::remove(IniPath()));
    // With the file removed, this write makes a fresh file, which shows where a new file puts the
    // key.
    IniFileSchreiben(run.station);
    const std::string fresh = Contents();
    EXPECT_TRUE(fresh.ends_with("PredictMaxSeconds=30\nWindowGeometry=30,40,900,500\nDxLoc=\nDxAlt=0\n"
                                "PathMinEl=0.0\nFrequencyMHz=0\nAutoFollow=0\nHorizon=\nDxHorizon=\nPathRefraction=1\n"
                                "TxPowerW=100\nAntGainDbi=15\nDxAntGainDbi=15\n"
                                "NoiseFigureDb=2\nBandwidthHz=2500\nRequiredSnrDb=0\nLinkLossDb=3\nRcsDbsm=20\nPathRank=view\n"
                                "Receiver=\nServiceSeconds=0\nPathBox=0\nPathLeadMinutes=10\n"))
        << fresh;
}

// The service keys: defaults when missing, the poll interval held to 5 s ..
// a day, written after the six keys of the station in their order.
TEST_F(SettingsFileTest, ServiceKeys)
{
    // Each case gives the lines added after Qth_Lat, the TokenUrl text and PollSeconds expected
    // after reading, and the text expected in panel 0.
    const struct {
        const char* lines;
        const char* tokenUrl;
        int pollSeconds;
        const char* message;
    } cases[] = {
        {"", kDefaultTokenUrl, 10, ""},
        {"TokenUrl=http://127.0.0.1:8080/token\nPollSeconds=30\n", "http://127.0.0.1:8080/token", 30, ""},
        {"PollSeconds=1\n", kDefaultTokenUrl, 5, ""},
        {"PollSeconds=-20\n", kDefaultTokenUrl, 5, ""},
        {"PollSeconds=999999999\n", kDefaultTokenUrl, 86400, ""},
        {"PollSeconds=ten\n", kDefaultTokenUrl, 10, "PollSeconds Error!"},
        {"PollSeconds=\n", kDefaultTokenUrl, 10, "PollSeconds Error!"},
    };
    // 1 and -20 rise to the floor of 5 s, and 999999999 falls to a day, 86400 s, neither with a
    // message. An unreadable or empty text keeps the default 10 and reports an error.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        // Qth_Lat=47.5 is in every file, so the fresh file shows that the value read is written,
        // not the default.
        Put(std::string("[Avistrel]\nQth_Lat=47.5\n") + c.lines);
        ProgramRun run;
        IniFileLesen(run.station);
        EXPECT_EQ(run.station.settings.Text("TokenUrl"), c.tokenUrl);
        EXPECT_EQ(run.station.state.PollSeconds, c.pollSeconds);
        EXPECT_EQ(run.window.status[0], c.message);
        // A fresh file shows the order the keys are written in.
        ASSERT_TRUE(std::filesystem::remove(IniPath()));
        IniFileSchreiben(run.station);
        EXPECT_EQ(Contents(), "[Avistrel]\n"
                              "Add=https://opensky-network.org/api/states/all?\n"
                              "Qth_Lat=47.5000\n"
                              "Qth_Lon=11.0000\n"
                              "Qth_Alt=650.0000\n"
                              "ScP=jn56tr\n"
                              "Radius=0.7000\n"
                              "TokenUrl=" + std::string(c.tokenUrl) + "\n"
                              "PollSeconds=" + std::to_string(c.pollSeconds) + "\n"
                              "Rotator=\n"
                              "RotMinEl=0\n"
                              "RotStep=1.0\n"
                              "RotatorKept=\n"
                              "SkyOpen=0\n"
                              "SkyGeometry=\n"
                              "SkyRange=90\n"
                              "Predict=1\n"
                              "PredictMaxSeconds=30\n"
                              "WindowGeometry=\n"
                          "DxLoc=\n"
                          "DxAlt=0\n"
                          "PathMinEl=0.0\n"
                          "FrequencyMHz=0\n"
                          "AutoFollow=0\n"
                          "Horizon=\n"
                          "DxHorizon=\n"
                          "PathRefraction=1\n" +
                          kBudgetDefaultLines +
                          "Receiver=\nServiceSeconds=0\nPathBox=0\nPathLeadMinutes=10\n");
    }
    // A bad poll interval does not hide a bad locator's message.
    Put("[Avistrel]\nPollSeconds=x\nScP=JN5\n");
    ProgramRun run;
    IniFileLesen(run.station);
    // The poll interval's message comes first, so the locator's is the one panel 0 keeps.
    EXPECT_EQ(run.window.messages,
              (std::vector<std::string>{"PollSeconds Error!", "ScatterPoint Locator Error!"}));
}

// The sky window's keys come back as written, whatever they hold; ui/ judges
// them. The six keys are untouched by them.
TEST_F(SettingsFileTest, SkyKeysKeepTheirTexts)
{
    // SkyRange holds text that is no number, and reading gives no message for it.
    Put("[Avistrel]\nSkyOpen=1\nSkyGeometry=10,20,300,200\nSkyRange=nonsense\nQth_Lat=47.5\n");
    ProgramRun run;
    IniFileLesen(run.station);
    EXPECT_EQ(run.station.settings.Text("SkyOpen"), "1");
    EXPECT_EQ(run.station.settings.Text("SkyGeometry"), "10,20,300,200");
    EXPECT_EQ(run.station.settings.Text("SkyRange"), "nonsense");
    EXPECT_EQ(run.station.state.QthLat, 47.5);
    EXPECT_TRUE(run.window.messages.empty());

    run.station.settings.Text("SkyOpen") = "0";
    run.station.settings.Text("SkyRange") = "10";
    IniFileSchreiben(run.station);
    const std::string written = Contents();
    // The sky keys are rewritten in place with the changed texts, and Qth_Lat is stored with four
    // decimals.
    EXPECT_NE(written.find("SkyOpen=0\nSkyGeometry=10,20,300,200\nSkyRange=10\n"), std::string::npos) << written;
    EXPECT_NE(written.find("Qth_Lat=47.5000\n"), std::string::npos) << written;
}

TEST_F(SettingsFileTest, UnwritableFileRaisesTheError)
{
    // A folder under the file's name leaves no file to read and none that can be written.
    ASSERT_TRUE(std::filesystem::create_directory(IniPath()));
    ProgramRun run;
    IniFileLesen(run.station);
    // Reading gives the default field texts.
    ExpectFields(run, {"46.0", "11.0", "650", "jn56tr", "0.7"});
    ExpectWriteError(run.station, IniPath());
    // The failed write leaves the folder in place.
    EXPECT_TRUE(std::filesystem::is_directory(IniPath()));
}


} // namespace
