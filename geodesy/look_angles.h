#pragma once

#include "bounded_text.h"
#include "ellipsoid.h"

// Position of a target in the observer frame (metres), or a unit direction.
struct TCartVector {
    double x;
    double y;
    double z;
    double radius;
};

// The look-angles text: "az;el;dis;" with each field FormatFixed to one
// decimal (widths 4, 4, 5), each kept to 6 characters, the whole to 18.
using LookAnglesText = BoundedText<18>;

// The numbers behind the text: degrees clockwise from north, degrees above
// the horizon, kilometres in a straight line.
struct TLookAngles {
    double azimuth;
    double elevation;
    double distance;
};

// Azimuth given to a target on the observer's geocentric radial line, where
// east and north offsets vanish and no direction exists.
inline constexpr double kRadialLineAzimuth = 0.0;

double ChordLength(const TCartPoint& p, const TCartPoint& q);
TCartVector RotateToObserver(double targetLat, double targetLon, double targetHeight,
                             double observerLat, double observerLon, double targetRadius);
TCartVector UnitDirection(const TCartPoint& p, const TCartPoint& q);
TLookAngles LookAngleValues(double observerLat, double observerLon, double observerHeight,
                            double targetLat, double targetLon, double targetHeight);
LookAnglesText LookAngles(double observerLat, double observerLon, double observerHeight,
                          double targetLat, double targetLon, double targetHeight);
// The text of angles already computed: LookAngles without the geometry.
LookAnglesText LookAnglesTextOf(const TLookAngles& angles);
