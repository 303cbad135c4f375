#pragma once

#include <string>

#include "settings_table.h"

// The prediction's settings keys, kept as the texts read or set, so that a
// file edited by hand is written back as it was. predict_options.h reads
// their meaning.
struct PredictSettings {
    std::string enabled = "1";     // 0 turns prediction off
    std::string maxSeconds = "30"; // the longest extrapolation
};

inline constexpr SettingsField<PredictSettings> kPredictSettingsKeys[] = {
    {"Predict", &PredictSettings::enabled},
    {"PredictMaxSeconds", &PredictSettings::maxSeconds},
};

inline PredictSettings LoadPredictSettings(SettingsTable& table) { return LoadSettings(table, kPredictSettingsKeys); }
inline void StorePredictSettings(SettingsTable& table, const PredictSettings& settings)
{
    StoreSettings(table, settings, kPredictSettingsKeys);
}
