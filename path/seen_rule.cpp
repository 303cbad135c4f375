/*
 * Gives an end's clearance: the elevation plus the refraction lift in degrees, minus its horizon
 * or lowest-elevation limit.
 */
#include "seen_rule.h"

#include <numbers>

namespace {

constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

} // namespace

double EndSight::Clearance(double elevation, double azimuth, double distanceMetres) const
{
    return elevation + distanceMetres * liftPerMetre * kDegreesPerRadian - Limit(azimuth);
}
