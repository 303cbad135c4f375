/*
 * Holds the state-vector service's only setting, the address where an account signs in, and binds
 * it to a settings table through a one-entry field list, so loading and storing go by the same key
 * name.
 */
#pragma once

#include <string>

#include "settings_table.h"

inline constexpr const char* kDefaultTokenUrl =
    "https://auth.opensky-network.org/auth/realms/opensky-network/protocol/openid-connect/token";

// The state-vector service's settings key: where an account signs in.
struct ServiceSettings {
    std::string tokenUrl = kDefaultTokenUrl;
};

// Each entry pairs a key name with its member, so a new setting needs only a member and a line
// here.
inline constexpr SettingsField<ServiceSettings> kServiceSettingsKeys[] = {
    {"TokenUrl", &ServiceSettings::tokenUrl},
};

inline ServiceSettings LoadServiceSettings(SettingsTable& table) { return LoadSettings(table, kServiceSettingsKeys); }
inline void StoreServiceSettings(SettingsTable& table, const ServiceSettings& settings)
{
    StoreSettings(table, settings, kServiceSettingsKeys);
}
