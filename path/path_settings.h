#pragma once

#include <string>

#include "settings_table.h"

// The path's settings keys, kept as the texts read or set, so that a file
// edited by hand is written back as it was. path_options.h reads their
// meaning and says why a text cannot be used.
struct PathSettings {
    std::string dxLocator;             // six characters; empty: no DX station, no path
    std::string dxAltitude = "0";      // metres above the ellipsoid
    std::string minElevation = "0.0";  // degrees, at either end, that still counts as seen
    std::string frequencyMHz = "0";    // for the Doppler shift; 0: none shown
    std::string autoFollow = "0";      // 1: follow the best aircraft of the path
    std::string horizon{};             // the own station's horizon profile file; empty: none
    std::string dxHorizon{};           // the DX station's; empty: none
    std::string refraction = "1";      // the effective Earth radius factor k; 1: none, 4/3 standard
};

inline constexpr SettingsField<PathSettings> kPathSettingsKeys[] = {
    {"DxLoc", &PathSettings::dxLocator},
    {"DxAlt", &PathSettings::dxAltitude},
    {"PathMinEl", &PathSettings::minElevation},
    {"FrequencyMHz", &PathSettings::frequencyMHz},
    {"AutoFollow", &PathSettings::autoFollow},
    {"Horizon", &PathSettings::horizon},
    {"DxHorizon", &PathSettings::dxHorizon},
    {"PathRefraction", &PathSettings::refraction},
};

inline PathSettings LoadPathSettings(SettingsTable& table) { return LoadSettings(table, kPathSettingsKeys); }
inline void StorePathSettings(SettingsTable& table, const PathSettings& settings)
{
    StoreSettings(table, settings, kPathSettingsKeys);
}

// The service's box cut to the path (path_box.h): on or off, and how many
// minutes of flight it reaches beyond where both ends see an aircraft.
struct PathBoxSettings {
    std::string pathBox = "0";      // 1: the box cut to the path, while a path is on
    std::string leadMinutes = "10"; // minutes at 250 m/s, 0 to 120
};

inline constexpr SettingsField<PathBoxSettings> kPathBoxSettingsKeys[] = {
    {"PathBox", &PathBoxSettings::pathBox},
    {"PathLeadMinutes", &PathBoxSettings::leadMinutes},
};

inline PathBoxSettings LoadPathBoxSettings(SettingsTable& table) { return LoadSettings(table, kPathBoxSettingsKeys); }
