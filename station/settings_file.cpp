/*
 * Reads and writes the station's settings in the ini file: six station keys with their defaults,
 * then every key of the settings table, gathered in one ReadStrings call whose results come back
 * by index. Reading parses the four numbers into the state, reports each failure in panel 0,
 * clamps the poll interval, then fills the input fields and converts the locator. Writing takes
 * the numbers from the state and writes the table's keys after the station's own. Each read and
 * write first stores the current folder in CurDir through SettingsPath.
 */
#include "settings_file.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "bounded_text.h"
#include "ini_file.h"
#include "locator.h"
#include "parse_number.h"
#include "settings_storage.h"
#include "stored_number.h"

namespace {

// The station's own keys, in the order they are read and written, with
// their defaults; the settings table's keys follow them.
enum Key { kAdd, kLat, kLon, kAlt, kLocator, kRadius, kKeyCount };
struct KeyInfo {
    const char* name;
    const char* defaultValue;
};
// Indexed by Key, so the order here must match the enum; the read's results are taken back by the
// same index.
const KeyInfo kKeys[kKeyCount] = {
    {"Add", kDefaultQueryBase},
    {"Qth_Lat", "46.0"},
    {"Qth_Lon", "11.0"},
    {"Qth_Alt", "650"},
    {"ScP", "jn56tr"},
    {"Radius", "0.7"},
};
constexpr const char* kPollSecondsKey = "PollSeconds";

// Write widths; they never pad, since 4 decimals make at least 6 characters.
constexpr int kPositionWidth = 4;
constexpr int kRadiusWidth = 2;

using NumberText = BoundedText<10>;

// A current folder that has been deleted has no path; the file is then
// named relative to it, so reads give the defaults and writes fail with
// the usual message.
std::string SettingsPath(Station& station)
{
    // Recomputed on each read and write, so the file follows the current folder at that moment.
    station.state.CurDir = CurrentFolderText().value_or(".");
    return station.state.CurDir + kFolderSeparator + kSettingsFileName;
}

} // namespace

void DeclarePollSettings(SettingsTable& table) { table.Declare(kPollSecondsKey, "10"); }

void IniFileLesen(Station& station)
{
    StationState& s = station.state;
    // Declared before the wanted list is built, so PollSeconds is among the keys read, with "10"
    // as its default.
    DeclarePollSettings(station.settings);
    std::deque<SettingsTable::Entry>& kept = station.settings.Entries();
    std::vector<std::string> values;
    {
        std::vector<IniFile::Wanted> wanted;
        for (const KeyInfo& key : kKeys)
            wanted.push_back({key.name, key.defaultValue});
        for (const SettingsTable::Entry& entry : kept)
            wanted.push_back({entry.name, entry.defaultText});
        values = IniFile(SettingsPath(station)).ReadStrings(kSettingsSection, wanted);
    }
    s.QueryBase = values[kAdd];
    const NumberText latText = values[kLat];
    const NumberText lonText = values[kLon];
    const NumberText altText = values[kAlt];
    s.ScatterLocator = values[kLocator];
    const NumberText radiusText = values[kRadius];
    // Table entry i's value sits at index kKeyCount + i, after the six station keys.
    for (std::size_t i = 0; i < kept.size(); ++i)
        kept[i].text = values[kKeyCount + i];

    // Binds each number's text to the state field it fills and the message shown when it does not
    // parse.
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
        // The parsed value is stored even on failure, and each failure overwrites panel 0, so with
        // several bad numbers only the last message remains.
        number.field = parsed.value;
        if (!parsed.ok())
            station.window.SetStatusText(0, number.message);
    }

    // Before the fields, so that the locator's message still comes last.
    const ParseResult<std::int32_t> poll = ParseInteger(station.settings.Text(kPollSecondsKey));
    if (poll.ok()) {
        // A whole number out of range is held to the limits: 3 becomes 5, 100000 becomes 86400.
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
    // Runs last, after every field's change handler has run.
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
    // Declared again so the key exists in the table even when no read declared it before its text
    // is set.
    DeclarePollSettings(station.settings);
    station.settings.Text(kPollSecondsKey) = std::to_string(s.PollSeconds);

    IniFile ini(SettingsPath(station));
    // Station keys go first in Key order, then the table's in their stored order, matching the
    // read's order.
    for (int key = 0; key < kKeyCount; ++key)
        ini.WriteString(kSettingsSection, kKeys[key].name, values[key]);
    for (const SettingsTable::Entry& entry : station.settings.Entries())
        ini.WriteString(kSettingsSection, entry.name, entry.text);
}
