#pragma once

#include "ellipsoid.h"
#include "look_angles.h"

// One observer, set up once, seen against many targets: what LookAngleValues
// gives for each target, without working the observer out again each time.
// The observer's position, normal and the turn into its frame are computed in
// the constructor; a target then costs the trigonometry of its own latitude
// and longitude only. The arithmetic is LookAngleValues' own, step for step,
// so the texts made of its results are the same.
class ObserverFrame {
public:
    // Degrees (latitude, longitude, any turn of the circle) and metres above
    // the ellipsoid. No input is refused, as with LookAngleValues.
    ObserverFrame(double lat, double lon, double height);

    // Azimuth (degrees clockwise from north), elevation (degrees) and the
    // straight-line distance (kilometres) of a target at `lat`, `lon`
    // (degrees) and `height` (metres).
    TLookAngles LookAt(double lat, double lon, double height) const;

    // The cosine and sine of a target's latitude and longitude (in radians,
    // DegToRad of the degrees), for a caller that works them out anyway.
    struct TargetTrig {
        double cosLat;
        double sinLat;
        double cosLon;
        double sinLon;
    };
    static TargetTrig TrigOf(double lat, double lon);
    // LookAt on trigonometry already worked out: the same numbers.
    TLookAngles LookAt(double lat, double lon, double height, const TargetTrig& trig) const;

private:
    double lon_;      // degrees, as given: target longitudes are counted from it
    TCartPoint at_;   // the observer in the Earth-centred frame
    double cosTurn_;  // cos and sin of minus the observer's geocentric latitude
    double sinTurn_;
};
