#pragma once

#include <windows.h>

#include <optional>

#include "budget_settings.h"
#include "path_settings.h"

// The link budget's dialog: the station and the mode, the cross-section of an
// aircraft of unknown size, and the order of the Path window. A line below
// tells what the texts as typed give at the frequency of `path`, or why the
// budget is off. The texts are handed back as typed: one that cannot be used
// turns the budget off, never the path, and is never replaced. Modal; empty
// when cancelled.
std::optional<BudgetSettings> RunBudgetDialog(HWND owner, const BudgetSettings& settings, const PathSettings& path);

// The dialog's window class name is the system's; these find its controls.
enum BudgetDialogId : int {
    kIdBudgetPower = 1311,
    kIdBudgetGain = 1312,
    kIdBudgetDxGain = 1313,
    kIdBudgetNoiseFigure = 1314,
    kIdBudgetBandwidth = 1315,
    kIdBudgetRequiredSnr = 1316,
    kIdBudgetLoss = 1317,
    kIdBudgetCrossSection = 1318,
    kIdBudgetOrder = 1319,
    kIdBudgetDialogStatus = 1320,
};
inline constexpr const wchar_t* kBudgetDialogTitle = L"Link budget";
