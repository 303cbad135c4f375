#pragma once

#include <string>

#include "horizon_file.h"

// The horizons' texts, the same on both programs.

// For the DX station's dialog: what a profile gives, such as
// "Horizon: 72 points, highest 8.4° at 192°" (`label` "Horizon" or "DX
// horizon"), followed by its note when it has one; why the file cannot be
// used; empty when none is set.
std::string HorizonSummary(const HorizonSource& source, const std::string& label);

// For the Path window's top line, after the path: the horizons in use and
// refraction, such as "Horizon: alps.hrz. DX horizon: none. Refraction k =
// 1.333."; a file that cannot be used with its fault and the fallback.
// Empty when neither horizon is set and k is 1, so the line stays as it was.
std::string SightText(const HorizonSource& own, const HorizonSource& dx, double refraction);

class PathWatch;

// The DX station dialog's line under the fields: the path's line, then each
// horizon's summary on a line of its own.
std::string PathDialogSummary(const PathWatch& watch);
