#pragma once

#include <optional>

#include "ellipsoid.h"

// How an aircraft moves, as its latest report says. All four values must be
// known; an aircraft that lacks any of them is not extrapolated.
struct TMotion {
    double positionTime; // unix seconds at which the position was measured
    double groundSpeed;  // metres per second over the ground
    double track;        // degrees clockwise from true north; any value, wrapped
    double verticalRate; // metres per second, climbing positive
};

enum class PredictionKind {
    Extrapolated, // moved on along the track for `seconds`
    HeldTooOld,   // the position is older than the longest extrapolation
    HeldNoMotion, // the motion is not known (or not a finite number)
};

struct TPrediction {
    TGeoPos position;    // longitude in -180 <= lon < 180
    PredictionKind kind;
    double seconds;      // how far ahead of the report; 0 when held
};

// Where an aircraft reported at `last` is at `atTime` (unix seconds).
//
// It flies the great circle that starts along its track, at its ground speed,
// for atTime - positionTime seconds, and its height changes by the vertical
// rate. The circle lies on a sphere fitted to the WGS 84 ellipsoid at the
// start: the north step is scaled by the meridian's radius of curvature and
// the east step by the prime vertical's, both raised by the height, so the
// first metres match the ellipsoid in every direction. Over 30 s at 250 m/s
// (7.5 km) the curvature changes too little for the result to differ from
// the ellipsoid's geodesic by more than a few centimetres; a plain sphere of
// 6371 km would be off by up to 0.6 % of the distance (45 m). Poles are
// crossed: the longitude turns by 180 degrees.
//
// A position time after `atTime` (a clock ahead) gives the position itself.
// Beyond `maxSeconds`, or without motion, the last position is held.
TPrediction PredictPosition(const TGeoPos& last, const std::optional<TMotion>& motion, double atTime,
                            double maxSeconds);
