#pragma once

#include <cmath>
#include <optional>

#include "aircraft_record.h"

// Motion past these bounds is no aircraft's but a fault of the answer
// (1e99 m/s): it would only feed overflowing figures and texts.
inline constexpr double kMaxGroundSpeed = 2000; // metres per second
inline constexpr double kMaxVerticalRate = 500; // metres per second
inline constexpr double kMaxTrack = 360;        // degrees either way

// Whether the motion the record carries, if any, is plausible: every part
// finite and within its bound.
inline bool MotionPlausible(const AircraftRecord& a)
{
    const auto within = [](const std::optional<double>& value, double bound) {
        return !value || std::fabs(*value) <= bound; // false for NaN
    };
    return within(a.groundSpeed, kMaxGroundSpeed) && within(a.verticalRate, kMaxVerticalRate) &&
           within(a.track, kMaxTrack);
}

// Implausible motion becomes "motion unknown"; the aircraft stays listed.
inline void DropImplausibleMotion(AircraftRecord& a)
{
    if (MotionPlausible(a))
        return;
    a.groundSpeed.reset();
    a.track.reset();
    a.verticalRate.reset();
}
