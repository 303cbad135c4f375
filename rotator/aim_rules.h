#pragma once

#include <optional>
#include <string_view>

// Where the antenna should point, in degrees: azimuth 0 <= az < 360 from
// north through east, elevation 0..90 above the horizon.
struct Aim {
    double azimuth = 0;
    double elevation = 0;
};

// Azimuth into 0 <= az < 360; NaN and infinities stay as they are.
double NormaliseAzimuth(double azimuth);

// The smaller angle between two directions, 0..180 degrees:
// 359.8 and 0.3 are 0.5 apart.
double WrappedDifference(double a, double b);

// The operator's limits for steering.
struct AimLimits {
    double minElevation = 0; // raised to this; itself kept within 0..90
    double step = 1.0;       // degrees; a command goes only on this much change
};

// The published azimuth and elevation made into a command the rotator can
// take: the azimuth normalised after rounding to the command's two decimals
// (359.999 becomes 0.00, not 360.00), the elevation raised to the minimum and
// kept within 0..90. Empty when either angle is not a finite number.
std::optional<Aim> LimitAim(double azimuth, double elevation, const AimLimits& limits);

// Whether `next` is worth a command after `lastSent` (none sent yet: always):
// either angle, compared wrapped, has moved by the step or more.
bool WorthSending(const std::optional<Aim>& lastSent, const Aim& next, double step);

// The azimuth and elevation of a published value "CALL/az/el/dist". Empty for
// the reset value and for anything whose two angles are not plain numbers.
std::optional<Aim> AnglesOfPublishedValue(std::string_view value);
