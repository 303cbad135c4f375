#pragma once

#include "station.h"

// The operator's inputs kept between runs in "Avistrel.ini", section
// "Avistrel", in the current directory.
inline constexpr const char* kSettingsFileName = "Avistrel.ini";
inline constexpr const char* kSettingsSection = "Avistrel";
inline constexpr const char* kDefaultQueryBase = "https://opensky-network.org/api/states/all?";

// Reads the six keys (defaults for missing ones), stores the numbers in the
// state whether they parse or not, reports each that does not in panel 0,
// fills the input fields (their change handlers run) and converts the
// scatter point.
void IniFileLesen(Station& station);

// Writes the six keys from the state, not from the fields. Throws
// SettingsWriteError (ini_file.h) at the first key that cannot be written;
// the keys before it stay written.
void IniFileSchreiben(Station& station);
