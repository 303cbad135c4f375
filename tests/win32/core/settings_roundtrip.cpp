// Writes or reads "Avistrel.ini" in the current folder with the program's
// own settings routines. Built for Windows and for Linux from this one
// source, so that tests/win32/settings_roundtrip.sh can write with one and
// read with the other.
//
//   settings_roundtrip write a|b    stores value set a or b
//   settings_roundtrip read         prints every value a start would take
//   settings_roundtrip expect a|b   prints what `read` must print for a set
//
// Printed values show bytes outside printable ASCII as \xNN, so that no
// code page comes between the two programs' outputs.
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "fake_window.h"
#include "path_settings.h"
#include "predict_settings.h"
#include "program_settings.h"
#include "rotator_settings.h"
#include "service_settings.h"
#include "settings_file.h"
#include "sky_settings.h"
#include "station.h"

namespace {

struct ValueSet {
    const char* add;
    double lat, lon, alt;
    const char* locator;
    double radius;
    const char* tokenUrl;
    int pollSeconds;
    const char* rotator;
    const char* rotMinEl;
    const char* rotStep;
    const char* rotatorKept;
    const char* skyOpen;
    const char* skyGeometry;
    const char* skyRange;
    const char* predict;
    const char* predictMaxSeconds;
    PathSettings path;
    // The texts the input fields show after a read: the numbers as stored.
    const char* latText;
    const char* lonText;
    const char* altText;
    const char* radiusText;
};

// Every key differs from its default. Set a has a Latin-1 e acute and the
// degree sign (0xB0, as the ANSI code page holds it) where texts are kept
// whole; set b quotes, separators and blanks that the file must protect.
const ValueSet kSetA = {
    "https://example.org/api/states/all?note=caf\xe9&", -33.8688, 151.2093, 58.5, "QF56od", 1.25,
    "https://auth.example.org/t\xb0ken", 15, "127.0.0.1:4533", "5.5", "2.0", "rotor.example:4600", "1", "10,20,640,480", "30", "0",
    "45", {"JO62qm", "35.5", "1.5\xb0", "144.360", "1"}, "-33.8688", "151.2093", "58.5000", "1.2500",
};
const ValueSet kSetB = {
    "http://127.0.0.1:8080/states?a=b;c=d&", 46.5, -0.1275, 123456.5, "jn56TR", 0.7,
    "  \"quoted\" token ", 86400, "[::1]:4533 \xb0", "0", "0.5", " [fe80::1]:4533\xb0", "0", "\"x\"", "90", "1", "5",
    {" \"x\" ", "-12", "", "0", "yes"}, "46.5000", "-0.1275", "123456.500", "0.7000",
};

const ValueSet* SetNamed(std::string_view name)
{
    if (name == "a")
        return &kSetA;
    if (name == "b")
        return &kSetB;
    return nullptr;
}

std::string Shown(std::string_view bytes)
{
    std::string shown;
    for (const unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            shown += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            shown += escaped;
        }
    }
    return shown;
}

std::string Number(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

void Print(std::string_view key, std::string_view value)
{
    std::printf("%s=%s\n", std::string(key).c_str(), Shown(value).c_str());
}

// The values in the order of the file, then the fields and the messages.
void PrintValues(const std::string& add, double lat, double lon, double alt, const std::string& locator,
                 double radius, const std::string& tokenUrl, int pollSeconds, const RotatorSettings& rotator,
                 const SkySettings& sky, const PredictSettings& predict, const PathSettings& path,
                 const std::string fields[4],
                 const std::string& status)
{
    Print("Add", add);
    Print("Qth_Lat", Number(lat));
    Print("Qth_Lon", Number(lon));
    Print("Qth_Alt", Number(alt));
    Print("ScP", locator);
    Print("Radius", Number(radius));
    Print("TokenUrl", tokenUrl);
    Print("PollSeconds", std::to_string(pollSeconds));
    Print("Rotator", rotator.address);
    Print("RotMinEl", rotator.minElevation);
    Print("RotStep", rotator.step);
    Print("RotatorKept", rotator.keptAddress);
    Print("SkyOpen", sky.open);
    Print("SkyGeometry", sky.geometry);
    Print("SkyRange", sky.range);
    Print("Predict", predict.enabled);
    Print("PredictMaxSeconds", predict.maxSeconds);
    Print("DxLoc", path.dxLocator);
    Print("DxAlt", path.dxAltitude);
    Print("PathMinEl", path.minElevation);
    Print("FrequencyMHz", path.frequencyMHz);
    Print("AutoFollow", path.autoFollow);
    Print("Horizon", path.horizon);
    Print("DxHorizon", path.dxHorizon);
    Print("PathRefraction", path.refraction);
    Print("Edit1", fields[0]);
    Print("Edit2", fields[1]);
    Print("Edit4", fields[2]);
    Print("Edit3", fields[3]);
    Print("Status0", status);
}

void Expect(const ValueSet& set)
{
    RotatorSettings rotator{set.rotator, set.rotMinEl, set.rotStep, set.rotatorKept};
    SkySettings sky{set.skyOpen, set.skyGeometry, set.skyRange};
    PredictSettings predict{set.predict, set.predictMaxSeconds};
    const std::string fields[4] = {set.latText, set.lonText, set.altText, set.radiusText};
    PrintValues(set.add, set.lat, set.lon, set.alt, set.locator, set.radius, set.tokenUrl, set.pollSeconds,
                rotator, sky, predict, set.path, fields, "");
}

void Write(const ValueSet& set)
{
    FakeWindow window;
    Station station(window);
    DeclareProgramSettings(station.settings);
    StationState& s = station.state;
    s.QueryBase = set.add;
    s.QthLat = set.lat;
    s.QthLon = set.lon;
    s.QthAlt = set.alt;
    s.ScatterLocator = set.locator;
    s.ScatterRadius = set.radius;
    s.PollSeconds = set.pollSeconds;
    StoreServiceSettings(station.settings, {set.tokenUrl});
    StoreRotatorSettings(station.settings, {set.rotator, set.rotMinEl, set.rotStep, set.rotatorKept});
    StoreSkySettings(station.settings, {set.skyOpen, set.skyGeometry, set.skyRange});
    StorePredictSettings(station.settings, {set.predict, set.predictMaxSeconds});
    StorePathSettings(station.settings, set.path);
    IniFileSchreiben(station);
}

void Read()
{
    FakeWindow window;
    Station station(window);
    DeclareProgramSettings(station.settings);
    IniFileLesen(station);
    const StationState& s = station.state;
    const std::string fields[4] = {window.FieldText(Field::Edit1), window.FieldText(Field::Edit2),
                                   window.FieldText(Field::Edit4), window.FieldText(Field::Edit3)};
    PrintValues(s.QueryBase, s.QthLat, s.QthLon, s.QthAlt, s.ScatterLocator.str(), s.ScatterRadius,
                LoadServiceSettings(station.settings).tokenUrl, s.PollSeconds, LoadRotatorSettings(station.settings),
                LoadSkySettings(station.settings), LoadPredictSettings(station.settings),
                LoadPathSettings(station.settings), fields, window.status[0]);
}

} // namespace

int main(int argc, char** argv)
{
    const std::string_view what = argc > 1 ? argv[1] : "";
    const ValueSet* set = argc > 2 ? SetNamed(argv[2]) : nullptr;
    try {
        if (what == "read" && argc == 2) {
            Read();
        } else if (what == "write" && set != nullptr) {
            Write(*set);
        } else if (what == "expect" && set != nullptr) {
            Expect(*set);
        } else {
            std::fprintf(stderr, "usage: settings_roundtrip write a|b | read | expect a|b\n");
            return 2;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
