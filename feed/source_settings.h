#pragma once

#include <string>

#include "settings_table.h"

// The second source: a receiver's aircraft.json polled beside the service in
// Add. Ignored when Add is itself a receiver's address.
struct SourceSettings {
    std::string receiver; // empty: none
};

inline constexpr SettingsField<SourceSettings> kSourceSettingsKeys[] = {
    {"Receiver", &SourceSettings::receiver},
};

inline SourceSettings LoadSourceSettings(SettingsTable& table) { return LoadSettings(table, kSourceSettingsKeys); }
inline void StoreSourceSettings(SettingsTable& table, const SourceSettings& settings)
{
    StoreSettings(table, settings, kSourceSettingsKeys);
}
