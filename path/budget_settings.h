#pragma once

#include <string>

#include "settings_table.h"

// The link budget's settings keys: the station and the mode, and the order of
// the Path window. Kept as the texts read or set, like the path's own keys;
// budget_options.h reads their meaning. The link is taken as symmetric: the
// DX transmits with the own power and hears with the own noise figure.
struct BudgetSettings {
    std::string txPowerW = "100";     // transmitter power, watts
    std::string antGainDbi = "15";    // own antenna gain
    std::string dxAntGainDbi = "15";  // the DX's antenna gain
    std::string noiseFigureDb = "2";  // receiver noise figure
    std::string bandwidthHz = "2500"; // the mode's noise bandwidth
    std::string requiredSnrDb = "0";  // S/N the mode needs in that bandwidth
    std::string linkLossDb = "3";     // cables and the rest, both ends together
    std::string rcsDbsm = "20";       // cross-section of an aircraft of unknown size
    std::string pathRank = "view";    // "view" or "margin": the Path window's order
};

inline constexpr SettingsField<BudgetSettings> kBudgetSettingsKeys[] = {
    {"TxPowerW", &BudgetSettings::txPowerW},
    {"AntGainDbi", &BudgetSettings::antGainDbi},
    {"DxAntGainDbi", &BudgetSettings::dxAntGainDbi},
    {"NoiseFigureDb", &BudgetSettings::noiseFigureDb},
    {"BandwidthHz", &BudgetSettings::bandwidthHz},
    {"RequiredSnrDb", &BudgetSettings::requiredSnrDb},
    {"LinkLossDb", &BudgetSettings::linkLossDb},
    {"RcsDbsm", &BudgetSettings::rcsDbsm},
    {"PathRank", &BudgetSettings::pathRank},
};

inline BudgetSettings LoadBudgetSettings(SettingsTable& table) { return LoadSettings(table, kBudgetSettingsKeys); }
inline void StoreBudgetSettings(SettingsTable& table, const BudgetSettings& settings)
{
    StoreSettings(table, settings, kBudgetSettingsKeys);
}
