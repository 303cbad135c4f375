#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ellipsoid.h"
#include "path_settings.h"

// What the path's settings mean. A text that cannot be used turns the path
// off and says why; it is never replaced by a guess.
struct PathOptions {
    std::optional<TGeoPos> dx;   // the DX station: centre of its locator's subsquare, at its height
    std::string dxLocator;       // as used, upper case
    double minElevation = 0;     // degrees
    double frequencyMHz = 0;     // 0: no Doppler
    bool autoFollow = false;
    double refraction = 1;       // k, the effective Earth radius factor
    // Why the path is off, for the operator; empty when it is on, or off
    // because no DX locator is set.
    std::string problem;
};

// The centre of a six-character locator's subsquare (AA00aa to RR99xx, either
// case), or empty with the reason in `problem`.
std::optional<TGeoPos> DxLocatorPosition(std::string_view locator, std::string& problem);

// A number of the whole text, within [low, high], or empty.
std::optional<double> NumberIn(std::string_view text, double low, double high);
// The text in double quotation marks, for the reasons given.
std::string Quoted(std::string_view text);

// Every key read; the first unusable one gives `problem`, and then `dx` is
// empty and auto-follow is off.
PathOptions ReadPathOptions(const PathSettings& settings);
