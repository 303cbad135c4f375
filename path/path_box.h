#pragma once

#include <functional>
#include <optional>
#include <string>

#include "ellipsoid.h"
#include "path_settings.h"
#include "query_address.h"

// The service's box cut to the path: what both ends can see of an aircraft
// at cruising height, and where aircraft come from in the next minutes.

enum class PathEnd { Home, Dx };

// The lowest elevation, in degrees, at which `end` counts an aircraft at
// `azimuth` (degrees from north) as seen: the path's lowest elevation, or a
// horizon that stands higher there.
using SeenElevation = std::function<double(PathEnd end, double azimuth)>;

// The height the box is cut for, and the speed its lead is flown at.
inline constexpr double kPathBoxHeight = 12000;   // metres above the ellipsoid
inline constexpr double kPathBoxLeadSpeed = 250;  // metres per second
inline constexpr double kDefaultLeadMinutes = 10;

// The smallest latitude and longitude box that holds every point where an
// aircraft at kPathBoxHeight is seen from both ends, widened on every side
// by `leadMinutes` of flight at kPathBoxLeadSpeed. Longitudes are counted in
// the 360 degrees around the home station's. None when no such point exists.
std::optional<BoxEdges> PathBox(const TGeoPos& home, const TGeoPos& dx, const SeenElevation& seen,
                                double leadMinutes);

// The same without the lead: only where both ends see the aircraft.
std::optional<BoxEdges> CommonViewBox(const TGeoPos& home, const TGeoPos& dx, const SeenElevation& seen);

// The Path window's words for the box and its price:
// "box 46.1–49.9°N, 10.2–16.8°E: 2 credits a query" (UTF-8).
std::string PathBoxText(const BoxEdges& box, int creditsPerQuery);

// What the box's keys mean. A text that cannot be used leaves the box off
// and says why.
struct PathBoxOptions {
    bool on = false;
    double leadMinutes = kDefaultLeadMinutes;
    std::string problem;
};

inline constexpr double kLongestLeadMinutes = 120;

PathBoxOptions ReadPathBoxOptions(const PathBoxSettings& settings);
