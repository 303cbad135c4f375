#pragma once

#include <string>

#include "settings_table.h"

// The sky window's settings keys, kept as texts; the window reads their
// meaning and falls back to its defaults for texts it cannot use.
struct SkySettings {
    std::string open = "0";    // "1" when the window was open at close
    std::string geometry;      // x,y,width,height; empty: placed by the desktop
    std::string range = "90";  // elevation at the centre, 10, 30 or 90
};

inline constexpr SettingsField<SkySettings> kSkySettingsKeys[] = {
    {"SkyOpen", &SkySettings::open},
    {"SkyGeometry", &SkySettings::geometry},
    {"SkyRange", &SkySettings::range},
};

inline SkySettings LoadSkySettings(SettingsTable& table) { return LoadSettings(table, kSkySettingsKeys); }
inline void StoreSkySettings(SettingsTable& table, const SkySettings& settings)
{
    StoreSettings(table, settings, kSkySettingsKeys);
}
