#include "settings_file.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "bounded_text.h"
#include "ini_file.h"
#include "locator.h"
#include "parse_number.h"
#include "settings_storage.h"
#include "stored_number.h"

namespace {

// The keys, in the order they are read and written, with their defaults.
enum Key {
    kAdd, kLat, kLon, kAlt, kLocator, kRadius,
    kTokenUrl, kPollSeconds,
    kRotator, kRotMinEl, kRotStep, kRotatorKept,
    kSkyOpen, kSkyGeometry, kSkyRange,
    kPredict, kPredictMaxSeconds,
    kWindowGeometry,
    kKeyCount
};
struct KeyInfo {
    const char* name;
    const char* defaultValue;
};
const RotatorSettings kRotatorDefaults;
const SkySettings kSkyDefaults;
const PredictSettings kPredictDefaults;
const KeyInfo kKeys[kKeyCount] = {
    {"Add", kDefaultQueryBase},
    {"Qth_Lat", "46.0"},
    {"Qth_Lon", "11.0"},
    {"Qth_Alt", "650"},
    {"ScP", "jn56tr"},
    {"Radius", "0.7"},
    {"TokenUrl", kDefaultTokenUrl},
    {"PollSeconds", "10"},
    {"Rotator", kRotatorDefaults.address.c_str()},
    {"RotMinEl", kRotatorDefaults.minElevation.c_str()},
    {"RotStep", kRotatorDefaults.step.c_str()},
    {"RotatorKept", kRotatorDefaults.keptAddress.c_str()},
    {"SkyOpen", kSkyDefaults.open.c_str()},
    {"SkyGeometry", kSkyDefaults.geometry.c_str()},
    {"SkyRange", kSkyDefaults.range.c_str()},
    {"Predict", kPredictDefaults.enabled.c_str()},
    {"PredictMaxSeconds", kPredictDefaults.maxSeconds.c_str()},
    {"WindowGeometry", ""},
};

// Write widths; they never pad, since 4 decimals make at least 6 characters.
constexpr int kPositionWidth = 4;
constexpr int kRadiusWidth = 2;

using NumberText = BoundedText<10>;

// A current folder that has been deleted has no path; the file is then
// named relative to it, so reads give the defaults and writes fail with
// the usual message.
std::string SettingsPath(Station& station)
{
    station.state.CurDir = CurrentFolderText().value_or(".");
    return station.state.CurDir + kFolderSeparator + kSettingsFileName;
}

} // namespace

void IniFileLesen(Station& station)
{
    StationState& s = station.state;
    std::vector<std::string> values;
    {
        std::vector<IniFile::Wanted> wanted;
        for (const KeyInfo& key : kKeys)
            wanted.push_back({key.name, key.defaultValue});
        values = IniFile(SettingsPath(station)).ReadStrings(kSettingsSection, wanted);
    }
    s.QueryBase = values[kAdd];
    const NumberText latText = values[kLat];
    const NumberText lonText = values[kLon];
    const NumberText altText = values[kAlt];
    s.ScatterLocator = values[kLocator];
    const NumberText radiusText = values[kRadius];
    s.TokenUrl = values[kTokenUrl];
    station.rotator.address = values[kRotator];
    station.rotator.minElevation = values[kRotMinEl];
    station.rotator.step = values[kRotStep];
    station.rotator.keptAddress = values[kRotatorKept];
    station.sky.open = values[kSkyOpen];
    station.sky.geometry = values[kSkyGeometry];
    station.sky.range = values[kSkyRange];
    station.predict.enabled = values[kPredict];
    station.predict.maxSeconds = values[kPredictMaxSeconds];
    station.mainWindow.geometry = values[kWindowGeometry];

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

    // Before the fields, so that the locator's message still comes last.
    const ParseResult<std::int32_t> poll = ParseInteger(values[kPollSeconds]);
    if (poll.ok()) {
        s.PollSeconds = std::clamp(poll.value, kShortestPollSeconds, kLongestPollSeconds);
    } else {
        s.PollSeconds = kDefaultPollSeconds;
        station.window.SetStatusText(0, "PollSeconds Error!");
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

    std::string values[kKeyCount];
    values[kAdd] = s.QueryBase;
    values[kLat] = latText.str();
    values[kLon] = lonText.str();
    values[kAlt] = altText.str();
    values[kLocator] = s.ScatterLocator.str();
    values[kRadius] = radiusText.str();
    values[kTokenUrl] = s.TokenUrl;
    values[kPollSeconds] = std::to_string(s.PollSeconds);
    values[kRotator] = station.rotator.address;
    values[kRotMinEl] = station.rotator.minElevation;
    values[kRotStep] = station.rotator.step;
    values[kRotatorKept] = station.rotator.keptAddress;
    values[kSkyOpen] = station.sky.open;
    values[kSkyGeometry] = station.sky.geometry;
    values[kSkyRange] = station.sky.range;
    values[kPredict] = station.predict.enabled;
    values[kPredictMaxSeconds] = station.predict.maxSeconds;
    values[kWindowGeometry] = station.mainWindow.geometry;

    IniFile ini(SettingsPath(station));
    for (int key = 0; key < kKeyCount; ++key)
        ini.WriteString(kSettingsSection, kKeys[key].name, values[key]);
}
