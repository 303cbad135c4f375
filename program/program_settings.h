#pragma once

#include "settings_table.h"

// Declares every capability's settings keys, in the order the settings file
// lists them after the station's own. Both programs call it once at their
// start, so that they write the same file for the same values, and keep
// keys the other one uses.
void DeclareProgramSettings(SettingsTable& table);
