#pragma once

#include <numbers>

// Refraction by the effective Earth radius: the atmosphere bends radio rays
// down, which is as if they ran straight over an Earth of k times its
// radius. A target at distance d then appears higher by
//     d / (2 R) * (1 - 1/k)   radians,
// the first-order difference of the curvature term d / (2 R) between the
// radii R and k R. k = 4/3 is the standard atmosphere (ITU-R P.834; Bean and
// Dutton, Radio Meteorology, 1966), k = 1 no refraction.

// The Earth's mean radius, metres (IUGG).
inline constexpr double kMeanEarthRadius = 6371000.0;

// The lift of an elevation per metre of distance, radians, for a factor k.
inline double RefractionLiftPerMetre(double k) { return (1 - 1 / k) / (2 * kMeanEarthRadius); }

// Degrees an aircraft `distanceMetres` away appears higher than it stands.
inline double RefractionLift(double distanceMetres, double k)
{
    return distanceMetres * RefractionLiftPerMetre(k) * (180.0 / std::numbers::pi);
}
