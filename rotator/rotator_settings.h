#pragma once

#include <string>

#include "settings_table.h"

// The rotator's settings keys, kept as the texts read or set, so that a file
// edited by hand is written back as it was. rotator_options.h reads their
// meaning.
struct RotatorSettings {
    std::string address;             // empty means off
    std::string minElevation = "0";  // degrees
    std::string step = "1.0";        // degrees
    // The address while switched off, for the next time it is switched on.
    // A key of its own, so that "Rotator" still reads as off to a program
    // that does not know this one.
    std::string keptAddress;
};

inline constexpr SettingsField<RotatorSettings> kRotatorSettingsKeys[] = {
    {"Rotator", &RotatorSettings::address},
    {"RotMinEl", &RotatorSettings::minElevation},
    {"RotStep", &RotatorSettings::step},
    {"RotatorKept", &RotatorSettings::keptAddress},
};

inline RotatorSettings LoadRotatorSettings(SettingsTable& table) { return LoadSettings(table, kRotatorSettingsKeys); }
inline void StoreRotatorSettings(SettingsTable& table, const RotatorSettings& settings)
{
    StoreSettings(table, settings, kRotatorSettingsKeys);
}
