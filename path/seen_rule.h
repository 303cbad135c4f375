#pragma once

#include "horizon_profile.h"

// Whether one end of the path sees an aircraft: the rule every "seen"
// decision goes through (the seen test, the time in common view, the
// ranking and auto-follow on both programs).
//
// Seen at an end: the aircraft's apparent elevation there is at least the
// lowest elevation that counts and at least the end's horizon at its
// azimuth. The apparent elevation is the geometric one lifted by refraction
// (refraction.h); with k = 1 they are the same.
struct EndSight {
    double minElevation = 0;                // degrees
    const HorizonProfile* horizon = nullptr; // none: the lowest elevation alone
    double liftPerMetre = 0;                // radians per metre, RefractionLiftPerMetre(k)

    // Degrees: the limit in that direction.
    double Limit(double azimuth) const
    {
        if (!horizon)
            return minElevation;
        const double h = horizon->At(azimuth);
        return h > minElevation ? h : minElevation;
    }
    // Degrees by which the aircraft clears the limit; negative when hidden.
    double Clearance(double elevation, double azimuth, double distanceMetres) const;
    bool Sees(double elevation, double azimuth, double distanceMetres) const
    {
        return Clearance(elevation, azimuth, distanceMetres) >= 0;
    }
};
