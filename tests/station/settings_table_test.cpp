// The settings file as every capability's keys make it: byte for byte the
// file the program wrote before the keys were declared per capability.
#include "settings_table.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "budget_settings.h"
#include "path_settings.h"
#include "predict_settings.h"
#include "rotator_settings.h"
#include "service_settings.h"
#include "settings_file_fixture.h"
#include "sky_settings.h"
#include "window_settings.h"

namespace {

// One key set to a value of its own, and the line it must give.
struct KeyCase {
    // The key whose line WithLine replaces, also the trace label when a case fails.
    const char* key;
    // Changes this one setting on a station that has already read its file, either through the
    // station's state or straight in the settings table.
    std::function<void(Station&)> set;
    // The whole expected line, key and "=" included; texts that begin with a space or a quote come
    // out wrapped in quotes, as RotatorKept and SkyGeometry show.
    const char* line;
};

// Returns the file with the given key's line swapped for the given line. Searching for a newline,
// the key and "=" matches only a whole key at a line's start: "Rotator" does not hit
// "RotatorKept=", and "Horizon" does not hit "DxHorizon=". The key must therefore be present and
// must not stand on the first line.
std::string WithLine(std::string file, const std::string& key, const std::string& line)
{
    // The + 1 steps past the newline, so at is the key's first character.
    const std::size_t at = file.find("\n" + key + "=") + 1;
    const std::size_t end = file.find('\n', at);
    // The newline that ended the old line stays in place, so the lines around it are unchanged.
    return file.replace(at, end - at, line);
}

// Returns a reference into the table, so assigning to it changes the text the next write stores.
std::string& Text(Station& station, const char* key) { return station.settings.Text(key); }

using SettingsKeysFileTest = SettingsFileTest;

} // namespace

// Each key in turn: only its own line may change, and that line must stay where the default file
// has it.
TEST_F(SettingsKeysFileTest, EveryKeyIsWrittenInItsPlace)
{
    // Several cases show the writer's formatting: Qth_Alt 123456.5 is written with three decimals
    // as "123456.500", Radius 1.25 with four as "1.2500", while text keys keep their bytes, \xb0
    // included.
    const KeyCase cases[] = {
        {"Add", [](Station& s) { s.state.QueryBase = "http://127.0.0.1:8080/states?"; },
         "Add=http://127.0.0.1:8080/states?"},
        {"Qth_Lat", [](Station& s) { s.state.QthLat = -33.8688; }, "Qth_Lat=-33.8688"},
        {"Qth_Lon", [](Station& s) { s.state.QthLon = 151.2093; }, "Qth_Lon=151.2093"},
        {"Qth_Alt", [](Station& s) { s.state.QthAlt = 123456.5; }, "Qth_Alt=123456.500"},
        {"ScP", [](Station& s) { s.state.ScatterLocator = "QF56od"; }, "ScP=QF56od"},
        {"Radius", [](Station& s) { s.state.ScatterRadius = 1.25; }, "Radius=1.2500"},
        {"TokenUrl", [](Station& s) { StoreServiceSettings(s.settings, {"https://auth.example.org/t\xb0ken"}); },
         "TokenUrl=https://auth.example.org/t\xb0ken"},
        {"PollSeconds", [](Station& s) { s.state.PollSeconds = 86400; }, "PollSeconds=86400"},
        {"Rotator", [](Station& s) { Text(s, "Rotator") = "[::1]:4533 \xb0"; }, "Rotator=[::1]:4533 \xb0"},
        {"RotMinEl", [](Station& s) { Text(s, "RotMinEl") = "5.5"; }, "RotMinEl=5.5"},
        {"RotStep", [](Station& s) { Text(s, "RotStep") = "0.5"; }, "RotStep=0.5"},
        {"RotatorKept", [](Station& s) { Text(s, "RotatorKept") = " [fe80::1]:4533"; },
         "RotatorKept=\" [fe80::1]:4533\""},
        {"SkyOpen", [](Station& s) { Text(s, "SkyOpen") = "1"; }, "SkyOpen=1"},
        {"SkyGeometry", [](Station& s) { Text(s, "SkyGeometry") = "\"x\""; }, "SkyGeometry=\"\"x\"\""},
        {"SkyRange", [](Station& s) { Text(s, "SkyRange") = "30"; }, "SkyRange=30"},
        {"Predict", [](Station& s) { Text(s, "Predict") = "0"; }, "Predict=0"},
        {"PredictMaxSeconds", [](Station& s) { Text(s, "PredictMaxSeconds") = "45"; }, "PredictMaxSeconds=45"},
        {"WindowGeometry", [](Station& s) { Text(s, "WindowGeometry") = "10,20,640,480"; },
         "WindowGeometry=10,20,640,480"},
        {"DxLoc", [](Station& s) { Text(s, "DxLoc") = "jo62qm"; }, "DxLoc=jo62qm"},
        {"DxAlt", [](Station& s) { Text(s, "DxAlt") = "-12.5"; }, "DxAlt=-12.5"},
        {"PathMinEl", [](Station& s) { Text(s, "PathMinEl") = "2.5\xb0"; }, "PathMinEl=2.5\xb0"},
        {"FrequencyMHz", [](Station& s) { Text(s, "FrequencyMHz") = "144.360"; }, "FrequencyMHz=144.360"},
        {"AutoFollow", [](Station& s) { Text(s, "AutoFollow") = " 1"; }, "AutoFollow=\" 1\""},
        {"TxPowerW", [](Station& s) { Text(s, "TxPowerW") = "1e3"; }, "TxPowerW=1e3"},
        {"RequiredSnrDb", [](Station& s) { Text(s, "RequiredSnrDb") = "-21"; }, "RequiredSnrDb=-21"},
        {"PathRank", [](Station& s) { Text(s, "PathRank") = "margin"; }, "PathRank=margin"},
        {"Receiver", [](Station& s) { Text(s, "Receiver") = "file:///run/readsb/aircraft.json"; },
         "Receiver=file:///run/readsb/aircraft.json"},
        {"ServiceSeconds", [](Station& s) { Text(s, "ServiceSeconds") = "30"; }, "ServiceSeconds=30"},
        {"PathBox", [](Station& s) { Text(s, "PathBox") = "1"; }, "PathBox=1"},
        {"PathLeadMinutes", [](Station& s) { Text(s, "PathLeadMinutes") = "7.5"; }, "PathLeadMinutes=7.5"},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.key);
        // Without the removal, the read below would load the file the previous case wrote, and
        // that case's value would show up here too.
        std::filesystem::remove(IniPath()); // each case writes a file of its own
        ProgramRun run;
        // Reading with no file present fills every key as a fresh start does, so the written file
        // can differ from kDefaultFile only where the case set a value.
        IniFileLesen(run.station);
        c.set(run.station);
        IniFileSchreiben(run.station);
        // Comparing whole files, not one line, also catches a key moved, dropped or written twice.
        EXPECT_EQ(Contents(), WithLine(kDefaultFile, c.key, c.line));
    }
}

// Two runs that set every key at once; the files are what the program wrote
// before each capability declared its own keys.
TEST_F(SettingsKeysFileTest, WholeFilesAreWrittenAsBefore)
{
    // One run per case: name labels the trace, set stores values through state fields and the
    // Store functions, and file is the exact text expected.
    const struct {
        const char* name;
        std::function<void(Station&)> set;
        std::string file;
    } cases[] = {
        {"a",
         [](Station& s) {
             s.state.QueryBase = "https://example.org/api/states/all?note=caf\xe9&";
             s.state.QthLat = -33.8688;
             s.state.QthLon = 151.2093;
             s.state.QthAlt = 58.5;
             s.state.ScatterLocator = "QF56od";
             s.state.ScatterRadius = 1.25;
             s.state.PollSeconds = 15;
             StoreServiceSettings(s.settings, {"https://auth.example.org/t\xb0ken"});
             StoreRotatorSettings(s.settings, {"127.0.0.1:4533", "5.5", "2.0", "rotor.example:4600"});
             StoreSkySettings(s.settings, {"1", "10,20,640,480", "30"});
             StorePredictSettings(s.settings, {"0", "45"});
             // The eight path texts fill DxLoc through PathRefraction in file order; the budget
             // call below fills TxPowerW through PathRank.
             StorePathSettings(s.settings,
                               {"JO62QM", "35", "1.5", "144.360", "1", "alps.hrz", "C:\\hz\\dx.hrz", "4/3"});
             StoreBudgetSettings(s.settings, {"400", "17.5", "12", "0.8", "50", "-24", "2", "18", "margin"});
         },
         "[Avistrel]\n"
         "Add=https://example.org/api/states/all?note=caf\xe9&\n"
         "Qth_Lat=-33.8688\n"
         "Qth_Lon=151.2093\n"
         "Qth_Alt=58.5000\n"
         "ScP=QF56od\n"
         "Radius=1.2500\n"
         "TokenUrl=https://auth.example.org/t\xb0ken\n"
         "PollSeconds=15\n"
         "Rotator=127.0.0.1:4533\n"
         "RotMinEl=5.5\n"
         "RotStep=2.0\n"
         "RotatorKept=rotor.example:4600\n"
         "SkyOpen=1\n"
         "SkyGeometry=10,20,640,480\n"
         "SkyRange=30\n"
         "Predict=0\n"
         "PredictMaxSeconds=45\n"
         "WindowGeometry=\n"
         "DxLoc=JO62QM\n"
         "DxAlt=35\n"
         "PathMinEl=1.5\n"
         "FrequencyMHz=144.360\n"
         "AutoFollow=1\n"
         "Horizon=alps.hrz\n"
         "DxHorizon=C:\\hz\\dx.hrz\n"
         "PathRefraction=4/3\n"
         "TxPowerW=400\n"
         "AntGainDbi=17.5\n"
         "DxAntGainDbi=12\n"
         "NoiseFigureDb=0.8\n"
         "BandwidthHz=50\n"
         "RequiredSnrDb=-24\n"
         "LinkLossDb=2\n"
         "RcsDbsm=18\n"
         "PathRank=margin\n"
         "Receiver=\nServiceSeconds=0\nPathBox=0\nPathLeadMinutes=10\n"},
        {"b",
         [](Station& s) {
             s.state.QueryBase = "http://127.0.0.1:8080/states?a=b;c=d&";
             s.state.QthLat = 46.5;
             s.state.QthLon = -0.1275;
             s.state.QthAlt = 123456.5;
             s.state.ScatterLocator = "jn56TR";
             s.state.ScatterRadius = 0.7;
             s.state.PollSeconds = 86400;
             // A text with leading spaces and inner quotes is wrapped in one more pair of quotes,
             // the inner ones written as they are.
             StoreServiceSettings(s.settings, {"  \"quoted\" token "});
             StoreRotatorSettings(s.settings, {"[::1]:4533 \xb0", "0", "0.5", " [fe80::1]:4533\xb0"});
             StoreSkySettings(s.settings, {"0", "\"x\"", "90"});
             StorePredictSettings(s.settings, {"1", "5"});
             // Neither path nor budget settings are stored in this case, so their lines keep a
             // fresh table's texts, the budget ones given by kBudgetDefaultLines.
             StoreWindowSettings(s.settings, {"-5,0,800,600"});
         },
         "[Avistrel]\n"
         "Add=http://127.0.0.1:8080/states?a=b;c=d&\n"
         "Qth_Lat=46.5000\n"
         "Qth_Lon=-0.1275\n"
         "Qth_Alt=123456.500\n"
         "ScP=jn56TR\n"
         "Radius=0.7000\n"
         "TokenUrl=\"  \"quoted\" token \"\n"
         "PollSeconds=86400\n"
         "Rotator=[::1]:4533 \xb0\n"
         "RotMinEl=0\n"
         "RotStep=0.5\n"
         "RotatorKept=\" [fe80::1]:4533\xb0\"\n"
         "SkyOpen=0\n"
         "SkyGeometry=\"\"x\"\"\n"
         "SkyRange=90\n"
         "Predict=1\n"
         "PredictMaxSeconds=5\n"
         "WindowGeometry=-5,0,800,600\n"
         "DxLoc=\n"
         "DxAlt=0\n"
         "PathMinEl=0.0\n"
         "FrequencyMHz=0\n"
         "AutoFollow=0\n"
         "Horizon=\n"
         "DxHorizon=\n"
         "PathRefraction=1\n" +
         kBudgetDefaultLines +
         "Receiver=\nServiceSeconds=0\nPathBox=0\nPathLeadMinutes=10\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(IniPath()); // each case writes a file of its own
        ProgramRun run;
        // No file is read here, so keys the case leaves alone are written with the texts the table
        // starts with, such as the empty WindowGeometry in case a.
        c.set(run.station);
        IniFileSchreiben(run.station);
        EXPECT_EQ(Contents(), c.file);
        // And read back, every text is what was set.
        ProgramRun next;
        IniFileLesen(next.station);
        // Entries are compared by index, which works only because both runs' tables list their
        // keys in the same order; the key's name is printed on a mismatch.
        for (std::size_t i = 0; i < run.station.settings.Entries().size(); ++i)
            EXPECT_EQ(next.station.settings.Entries()[i].text, run.station.settings.Entries()[i].text)
                << run.station.settings.Entries()[i].name;
    }
}

// A key declared again keeps its place and its text, a capability's keys
// are declared on first use, and an undeclared key is an error, not a
// silent empty text.
TEST(SettingsTableTest, DeclaringKeepsTheFirstPlaceAndText)
{
    SettingsTable table;
    // LoadRotatorSettings on an empty table declares the rotator keys on first use and returns
    // their defaults, RotStep being "1.0".
    EXPECT_EQ(LoadRotatorSettings(table).step, "1.0");
    table.Text("RotStep") = "0.25";
    // Declaring sky keys, then the rotator keys again, and finally RotStep with another default
    // must all leave the "0.25" set above.
    DeclareSettings(table, kSkySettingsKeys);
    DeclareSettings(table, kRotatorSettingsKeys);
    table.Declare("RotStep", "9");
    EXPECT_EQ(LoadRotatorSettings(table).step, "0.25");

    std::string names;
    for (const SettingsTable::Entry& entry : table.Entries())
        names += entry.name + " ";
    // Rotator keys come first because the load declared them first; declaring them again did not
    // move them behind the sky keys.
    EXPECT_EQ(names, "Rotator RotMinEl RotStep RotatorKept SkyOpen SkyGeometry SkyRange ");

    // References survive later declarations.
    std::string& step = table.Text("RotStep");
    DeclareSettings(table, kPredictSettingsKeys);
    DeclareSettings(table, kWindowSettingsKeys);
    step = "2";
    EXPECT_EQ(LoadRotatorSettings(table).step, "2");

    // "Rotor" is a near miss of "Rotator": lookup is exact, and an unknown name throws rather than
    // adding an empty entry.
    EXPECT_THROW(table.Text("Rotor"), std::out_of_range);
    const SettingsTable& kept = table;
    // The const overload is checked too, with the empty name.
    EXPECT_THROW(kept.Text(""), std::out_of_range);
}
