#pragma once

#include <string>

#include "budget_settings.h"
#include "path_settings.h"

// The Link budget dialog's line under its fields, the same on both programs:
// what the texts give (the noise, and the S/N of an aircraft of RcsDbsm at
// 250 km from both ends), or why the budget is off.
std::string BudgetSummaryText(const BudgetSettings& budget, const PathSettings& path);

// The text that follows every reason the budget is off.
inline constexpr const char* kBudgetOffText = " The link budget is off; the path itself still works.";
