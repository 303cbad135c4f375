#pragma once

#include <memory>
#include <optional>

#include "aircraft_record.h"
#include "ellipsoid.h"
#include "link_budget.h"
#include "look_angles.h"
#include "observer_frame.h"
#include "path_line.h"
#include "seen_rule.h"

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
    bool seenFromBoth = false;   // both ends see it (seen_rule.h)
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
    // Its rate of change, Hz/s: -f/c * d^2(r1 + r2)/dt^2, with the
    // aircraft's acceleration along its great circle. Empty when dopplerHz is.
    std::optional<double> dopplerRateHzPerS;
    // Seen from both ends, with the budget on: the link through this
    // aircraft (link_budget.h).
    std::optional<LinkFigures> link;
};

// What each end sees beyond the lowest elevation: its horizon profile (none:
// the lowest elevation alone) and the refraction factor k (1: none).
struct PathSight {
    std::shared_ptr<const HorizonProfile> ownHorizon;
    std::shared_ptr<const HorizonProfile> dxHorizon;
    double refraction = 1;
};

// Both ends and the path between them, set up once; then the figures of each
// aircraft of a poll.
//
// The aircraft flies as PredictPosition moves it: the great circle that
// starts along its track on the sphere of its geodetic latitude and
// longitude, at an angular rate set by the ellipsoid's radii of curvature
// where it starts, raised by its height; its height changes by the vertical
// rate (0 when unknown).
// - The crossing is first found where that great circle meets the path's own
//   great circle at the foot, then refined by secant steps on the exact
//   cross-track of the predicted positions, to well under a second.
// - The common view ends where the first of the two elevations drops below
//   the lowest that counts. Each end's time is guessed in closed form (the
//   central angle at which a sphere fitted to the station in the aircraft's
//   direction puts the aircraft at that elevation); the earlier is put right
//   by Newton's steps on the exact WGS 84 elevation, to a few hundredths of
//   a second (a bracket and regula falsi when the steps stray), and the
//   other end is checked still in view then, its own time worked out when
//   not. No stepping through the horizon. With refraction the guess takes
//   the effective radius and the steps the apparent elevation.
// - With a horizon profile at an end, that time is an upper bound. Hidden
//   there, the crossing is found first (Newton's steps on the clearance from
//   the hidden end, the profile's slope included; regula falsi when they
//   stray). The flight before it is then cut in spans: a span whose lower
//   end's apparent elevation clears the profile's highest point over the
//   span's azimuths is passed whole; one that does not is split until an
//   earlier exit is bracketed within one stretch of the profile. An
//   aircraft that dips behind a peak and comes out again counts only until
//   it dips.
// - The Doppler shift comes from the velocity vector (east, north, up from
//   ground speed, track and vertical rate) dotted with the unit vectors from
//   each station to the aircraft, in the Earth-centred frame. Its rate from
//   each distance's second derivative, (|v|^2 - r'^2) / r + a . u, with a
//   the acceleration that keeps the aircraft on its great circle.
// Set up once per poll; an aircraft then costs about half a microsecond,
// three quarters when it is seen from both ends and moving.
class PathGeometry {
public:
    // `minElevation` in degrees; `frequencyHz` 0 means no Doppler.
    PathGeometry(const PathLine& line, const TGeoPos& own, const TGeoPos& dx, double minElevation,
                 double frequencyHz, PathSight sight = {});

    // The figures of one aircraft at its reported position. `aircraft`'s own
    // look angles (azimuth, elevation, distance) are taken as given: the poll
    // computed them.
    PathFigures FiguresOf(const AircraftRecord& aircraft) const;

    // The link budget of every aircraft seen from both ends; none: off.
    void SetBudget(const std::optional<LinkBudget>& budget) { budget_ = budget; }

    const PathLine& Line() const { return line_; }

private:
    // One end, in the forms the figures use it.
    struct End {
        double at[3];        // Earth-centred, metres
        double up[3];        // unit normal of the ellipsoid
        double east[3];      // unit, horizontal
        double height;       // metres
        double meridianCurvature; // 1 / the radii of curvature, per metre
        double primeCurvature;
        double north[3];
        // The lowest limit in any direction: the lowest elevation, or the
        // profile's lowest point when that is higher; radians, sine, cosine.
        double floor;
        double sinFloor;
        double cosFloor;
        const EndSight* sight;
        // The profile rises above the floor somewhere: the exit is searched
        // on it.
        bool profiled;
    };
    static End EndAt(const TGeoPos& place, const EndSight& sight);
    struct Flight;
    struct Sighting;
    // How far the aircraft at p, moving at v, clears `end`'s floor, and the
    // rate of change of that: the sine's when there is no refraction, as
    // before it, the apparent elevation's in radians with it.
    double FloorMargin(const End& end, const double* p, const double* v, double& rateOfChange) const;
    double FloorMarginAt(const End& end, const Flight& flight, double t) const;
    Sighting SightAt(const End& end, const Flight& flight, double t) const;
    // The first time before `until` at which `end`'s profile hides the
    // aircraft, or `until`; `now` is its look angles from that end.
    double HorizonExit(const End& end, const Flight& flight, double until, const TLookAngles& now) const;
    // The first time in a span at which it is hidden, or none.
    std::optional<double> FirstHidden(const End& end, const Flight& flight, const Sighting& from,
                                      const Sighting& to) const;
    // A crossing from clear at `lo` to hidden at `hi`: its last clear
    // sighting, at the time of the crossing.
    Sighting CrossingIn(const End& end, const Flight& flight, Sighting lo, Sighting hi) const;
    // Seconds until the aircraft's elevation at `end` drops below the lowest
    // that counts, up to kPathHorizonSeconds: the closed-form guess, and the
    // exact time near it by Newton's steps, or failing them by a bracket.
    double ExitGuess(const End& end, const Flight& flight) const;
    // `otherInView`: whether `other` (when given) is certainly still in view
    // at the time returned; false says nothing.
    double ExitRefined(const End& end, const Flight& flight, double guess, const End* other,
                       bool& otherInView) const;
    double ExitBracketed(const End& end, const Flight& flight, double guess) const;
    void CrossingOf(const Flight& flight, const PathLine::Foot& foot, PathFigures& figures) const;

    PathLine line_;
    ObserverFrame dxFrame_;
    PathSight sight_;
    EndSight ownSight_;
    EndSight dxSight_;
    double refraction_;
    double liftPerMetre_; // radians of apparent elevation per metre of distance
    End own_;
    End dx_;
    double frequencyHz_;
    std::optional<LinkBudget> budget_;
};
