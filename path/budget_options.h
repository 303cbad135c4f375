#pragma once

#include <string>

#include "budget_settings.h"

// The order of the Path window and of auto-follow (path_ranking.h).
enum class RankRule { View, Margin };

// What the budget's keys mean. A text that cannot be used turns the budget
// off and says why; the path itself still works.
struct BudgetOptions {
    double txPowerW = 100;
    double antGainDbi = 15;
    double dxAntGainDbi = 15;
    double noiseFigureDb = 2;
    double bandwidthHz = 2500;
    double requiredSnrDb = 0;
    double linkLossDb = 3;
    double rcsDbsm = 20;
    RankRule rank = RankRule::View;
    // Why the budget is off; empty when every key is usable.
    std::string problem;
};

// Every key read; the first unusable one gives `problem`, and the order is
// then today's (by time in common view).
BudgetOptions ReadBudgetOptions(const BudgetSettings& settings);
