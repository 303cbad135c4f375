#pragma once

#include <string>

#include "settings_table.h"

// The second source: a receiver's aircraft.json polled beside the service in
// Add (ignored when Add is itself a receiver's address); and how often the
// service is asked.
struct SourceSettings {
    std::string receiver;             // empty: none
    std::string serviceSeconds = "0"; // the service at most once per this many seconds; 0: every poll
};

inline constexpr SettingsField<SourceSettings> kSourceSettingsKeys[] = {
    {"Receiver", &SourceSettings::receiver},
    {"ServiceSeconds", &SourceSettings::serviceSeconds},
};

inline SourceSettings LoadSourceSettings(SettingsTable& table) { return LoadSettings(table, kSourceSettingsKeys); }
inline void StoreSourceSettings(SettingsTable& table, const SourceSettings& settings)
{
    StoreSettings(table, settings, kSourceSettingsKeys);
}
