#include "settings_file.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "bounded_text.h"
#include "ini_file.h"
#include "locator.h"
#include "parse_number.h"
#include "stored_number.h"

namespace {

// Keys, in the order they are read and written.
constexpr const char* kAddKey = "Add";
constexpr const char* kLatKey = "Qth_Lat";
constexpr const char* kLonKey = "Qth_Lon";
constexpr const char* kAltKey = "Qth_Alt";
constexpr const char* kLocatorKey = "ScP";
constexpr const char* kRadiusKey = "Radius";
// The rotator's keys follow the six above.
constexpr const char* kRotatorKey = "Rotator";
constexpr const char* kRotMinElKey = "RotMinEl";
constexpr const char* kRotStepKey = "RotStep";
// The sky window's keys come last.
constexpr const char* kSkyOpenKey = "SkyOpen";
constexpr const char* kSkyGeometryKey = "SkyGeometry";
constexpr const char* kSkyRangeKey = "SkyRange";

constexpr const char* kDefaultLat = "46.0";
constexpr const char* kDefaultLon = "11.0";
constexpr const char* kDefaultAlt = "650";
constexpr const char* kDefaultLocator = "jn56tr";
constexpr const char* kDefaultRadius = "0.7";

// Write widths; they never pad, since 4 decimals make at least 6 characters.
constexpr int kPositionWidth = 4;
constexpr int kRadiusWidth = 2;

using NumberText = BoundedText<10>;

// A current folder that has been deleted has no path; the file is then
// named relative to it, so reads give the defaults and writes fail with
// the usual message.
std::string SettingsPath(Station& station)
{
    std::error_code error;
    const std::filesystem::path here = std::filesystem::current_path(error);
    station.state.CurDir = error ? std::string(".") : here.string();
    return station.state.CurDir + "/" + kSettingsFileName;
}

} // namespace

void IniFileLesen(Station& station)
{
    StationState& s = station.state;
    NumberText latText, lonText, altText, radiusText;
    {
        const IniFile ini(SettingsPath(station));
        s.QueryBase = ini.ReadString(kSettingsSection, kAddKey, kDefaultQueryBase);
        latText = ini.ReadString(kSettingsSection, kLatKey, kDefaultLat);
        lonText = ini.ReadString(kSettingsSection, kLonKey, kDefaultLon);
        altText = ini.ReadString(kSettingsSection, kAltKey, kDefaultAlt);
        s.ScatterLocator = ini.ReadString(kSettingsSection, kLocatorKey, kDefaultLocator);
        radiusText = ini.ReadString(kSettingsSection, kRadiusKey, kDefaultRadius);
        const RotatorSettings defaults;
        station.rotator.address = ini.ReadString(kSettingsSection, kRotatorKey, defaults.address);
        station.rotator.minElevation = ini.ReadString(kSettingsSection, kRotMinElKey, defaults.minElevation);
        station.rotator.step = ini.ReadString(kSettingsSection, kRotStepKey, defaults.step);
        const SkySettings skyDefaults;
        station.sky.open = ini.ReadString(kSettingsSection, kSkyOpenKey, skyDefaults.open);
        station.sky.geometry = ini.ReadString(kSettingsSection, kSkyGeometryKey, skyDefaults.geometry);
        station.sky.range = ini.ReadString(kSettingsSection, kSkyRangeKey, skyDefaults.range);
    }

    const struct {
        const NumberText& text;
        double& field;
        const char* message;
    } numbers[] = {
        {latText, s.QthLat, "Lat. Error!"},
        {lonText, s.QthLon, "Lon. Error!"},
        {altText, s.QthAlt, "Alt. Error!"},
        {radiusText, s.ScatterRadius, "Radius Error!"},
    };
    for (const auto& number : numbers) {
        const ParseResult<double> parsed = ParseReal(number.text);
        number.field = parsed.value;
        if (!parsed.ok())
            station.window.SetStatusText(0, number.message);
    }

    station.window.SetFieldText(Field::Edit1, latText.str());
    station.window.SetFieldText(Field::Edit2, lonText.str());
    station.window.SetFieldText(Field::Edit4, altText.str());
    // A copy: the field's change handler assigns the locator again.
    const std::string locator = s.ScatterLocator.str();
    station.window.SetFieldText(Field::Edit6, locator);
    station.window.SetFieldText(Field::Edit3, radiusText.str());
    QTHLocatorUmrechnen(station);
}

void IniFileSchreiben(Station& station)
{
    const StationState& s = station.state;
    const StoredNumber latText = StoredNumberText(s.QthLat, kPositionWidth);
    const StoredNumber lonText = StoredNumberText(s.QthLon, kPositionWidth);
    const StoredNumber altText = StoredNumberText(s.QthAlt, kPositionWidth);
    const StoredNumber radiusText = StoredNumberText(s.ScatterRadius, kRadiusWidth);

    IniFile ini(SettingsPath(station));
    ini.WriteString(kSettingsSection, kAddKey, s.QueryBase);
    ini.WriteString(kSettingsSection, kLatKey, latText.str());
    ini.WriteString(kSettingsSection, kLonKey, lonText.str());
    ini.WriteString(kSettingsSection, kAltKey, altText.str());
    ini.WriteString(kSettingsSection, kLocatorKey, s.ScatterLocator.str());
    ini.WriteString(kSettingsSection, kRadiusKey, radiusText.str());
    ini.WriteString(kSettingsSection, kRotatorKey, station.rotator.address);
    ini.WriteString(kSettingsSection, kRotMinElKey, station.rotator.minElevation);
    ini.WriteString(kSettingsSection, kRotStepKey, station.rotator.step);
    ini.WriteString(kSettingsSection, kSkyOpenKey, station.sky.open);
    ini.WriteString(kSettingsSection, kSkyGeometryKey, station.sky.geometry);
    ini.WriteString(kSettingsSection, kSkyRangeKey, station.sky.range);
}
