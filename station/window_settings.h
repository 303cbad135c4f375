#pragma once

#include <string>

#include "settings_table.h"

// The main window's settings key, kept as text; the window reads its meaning
// and keeps its first place and size for a text it cannot use.
struct WindowSettings {
    std::string geometry; // x,y,width,height; empty: the first place and size
};

inline constexpr SettingsField<WindowSettings> kWindowSettingsKeys[] = {
    {"WindowGeometry", &WindowSettings::geometry},
};

inline WindowSettings LoadWindowSettings(SettingsTable& table) { return LoadSettings(table, kWindowSettingsKeys); }
inline void StoreWindowSettings(SettingsTable& table, const WindowSettings& settings)
{
    StoreSettings(table, settings, kWindowSettingsKeys);
}
