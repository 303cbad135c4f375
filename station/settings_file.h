#pragma once

#include "station.h"

// The operator's inputs kept between runs in "Avistrel.ini", section
// "Avistrel", in the current directory.
inline constexpr const char* kSettingsFileName = "Avistrel.ini";
inline constexpr const char* kSettingsSection = "Avistrel";
inline constexpr const char* kDefaultQueryBase = "https://opensky-network.org/api/states/all?";
// The poll interval: its default, and the shortest and longest allowed.
inline constexpr int kDefaultPollSeconds = 10;
inline constexpr int kShortestPollSeconds = 5;
inline constexpr int kLongestPollSeconds = 24 * 3600;

// Declares the poll interval's key, "PollSeconds", in the settings table
// (settings_table.h); the reads and writes below declare it too, at the end
// of the table when no program declared it before.
void DeclarePollSettings(SettingsTable& table);

// Reads the station's keys, then the settings table's (defaults for missing
// ones), stores the numbers in the state whether they parse or not, reports each that does not in panel 0,
// fills the input fields (their change handlers run) and converts the
// scatter point. PollSeconds is held to 5 .. 86400; one that is no whole
// number gives the default and "PollSeconds Error!".
void IniFileLesen(Station& station);

// Writes the station's keys from the state, not from the fields, then the
// settings table's, in their order. Throws
// SettingsWriteError (ini_file.h) at the first key that cannot be written;
// the keys before it stay written.
void IniFileSchreiben(Station& station);
