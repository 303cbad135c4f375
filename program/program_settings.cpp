#include "program_settings.h"

#include "budget_settings.h"
#include "path_settings.h"
#include "predict_settings.h"
#include "rotator_settings.h"
#include "service_settings.h"
#include "settings_file.h"
#include "sky_settings.h"
#include "source_settings.h"
#include "window_settings.h"

// The one place of each capability's keys in the file: the order of older
// files, new keys at the end.
void DeclareProgramSettings(SettingsTable& table)
{
    DeclareSettings(table, kServiceSettingsKeys);
    DeclarePollSettings(table);
    DeclareSettings(table, kRotatorSettingsKeys);
    DeclareSettings(table, kSkySettingsKeys);
    DeclareSettings(table, kPredictSettingsKeys);
    DeclareSettings(table, kWindowSettingsKeys);
    DeclareSettings(table, kPathSettingsKeys);
    DeclareSettings(table, kBudgetSettingsKeys);
    DeclareSettings(table, kSourceSettingsKeys);
    DeclareSettings(table, kPathBoxSettingsKeys);
}
