#pragma once

#include <optional>

#include "aircraft_record.h"
#include "ellipsoid.h"
#include "look_angles.h"
#include "observer_frame.h"
#include "path_line.h"

// The speed of light, metres per second, for the Doppler shift.
inline constexpr double kSpeedOfLight = 299792458.0;

// How long ahead the path figures look: a time in common view that lasts
// longer is given as this, and a crossing further ahead is not one.
inline constexpr double kPathHorizonSeconds = 7200.0;

// When the aircraft crosses the path, if it keeps its course.
enum class Crossing {
    Ahead,      // in crossingSeconds (0 when it is on the path now)
    MovingAway, // it flies away from the path, along it, or crosses beyond the horizon
    NoMotion,   // ground speed or track unknown: only its position counts
};

// One aircraft against the path, at the time of its reported position.
struct PathFigures {
    TLookAngles dx{};            // look angles from the DX end, as the own end's are computed
    bool seenFromBoth = false;   // both elevations at or above the lowest that counts
    double crossTrackKm = 0;     // PathOffset::crossTrack, in kilometres
    double alongTrackKm = 0;     // PathOffset::alongTrack, in kilometres
    Crossing crossing = Crossing::NoMotion;
    double crossingSeconds = 0;  // when crossing is Ahead
    // Seen from both ends: how long it stays so if it keeps its course (ground
    // speed, track and vertical rate), up to kPathHorizonSeconds. Empty when
    // it is not seen from both ends now, or its motion is not known.
    std::optional<double> commonViewSeconds;
    // The bistatic Doppler shift, Hz: -f/c * d(r1 + r2)/dt, with r1 and r2 the
    // straight-line distances from the two stations. Empty when no frequency
    // is set or the motion (ground speed, track) is not known; an unknown
    // vertical rate counts as 0.
    std::optional<double> dopplerHz;
};

// Both ends and the path between them, set up once; then the figures of each
// aircraft of a poll.
class PathGeometry {
public:
    // `minElevation` in degrees; `frequencyHz` 0 means no Doppler.
    PathGeometry(const PathLine& line, const TGeoPos& own, const TGeoPos& dx, double minElevation,
                 double frequencyHz);

    // The figures of one aircraft at its reported position. `aircraft`'s own
    // look angles (azimuth, elevation, distance) are taken as given: the poll
    // computed them.
    PathFigures FiguresOf(const AircraftRecord& aircraft) const;

    const PathLine& Line() const { return line_; }

private:
    PathLine line_;
    TGeoPos own_;
    TGeoPos dx_;
    ObserverFrame ownFrame_;
    ObserverFrame dxFrame_;
    double minElevation_;
    double frequencyHz_;
};
