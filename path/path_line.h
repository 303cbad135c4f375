#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "ellipsoid.h"

// Why two stations have no path between them.
enum class PathRefusal {
    None,
    ZeroLength, // the stations are less than kShortestPath apart
    Antipodal,  // nearly opposite on the globe: the geodesic is not unique
};

// Paths shorter than this have no direction worth the name.
inline constexpr double kShortestPath = 1000.0; // metres
// Paths longer than this come too near the antipode for a unique geodesic.
inline constexpr double kLongestPath = 19000000.0; // metres

// Where a point on the ground stands against the path.
struct PathOffset {
    double crossTrack;  // metres from the geodesic; positive to the right, looking from the own station to the DX
    double alongTrack;  // metres from the own station to the foot of the perpendicular, along the
                        // geodesic extended both ways (negative behind the own station)
    double pathAzimuth; // degrees: the geodesic's direction (towards the DX) at the foot
    double towardPath;  // degrees: at the point, the direction of the perpendicular geodesic towards
                        // the foot; meaningless when crossTrack is 0
};

// The geodesic between the operator's station and the DX station on the WGS
// 84 ellipsoid, set up once for the two ends; every aircraft of a poll is
// then measured against it.
//
// The ends are joined by Vincenty's inverse; the geodesic, extended both
// ways, is then sampled every 50 km by his direct solution over 35,000 km
// centred on the path's middle, each sample kept as its Earth-centred
// position and unit tangent. A point's foot is first where the chord from the geodesic to
// the point is square to the geodesic's tangent: a few Newton steps along the
// cubic Hermite curve through the samples (off the curve by well under a
// millimetre), from the foot on the plane of the two ends. The chord is made
// an arc of the normal section with that section's radius of curvature at
// its middle (Euler's formula), and the foot is moved by the small turn
// between the normal section and the geodesic. Against the exact figures
// that is a few millimetres at 300 km off the path, 1 m at 1500 km. Feet on
// the stretch opposite the path's middle, and points near the pole of the
// path where every foot is as near, fall back to a great circle on a sphere:
// finite, and meaningless there anyway.
class PathLine {
public:
    // No line, and the reason in `why`, for a path shorter than kShortestPath
    // or longer than kLongestPath (or one whose geodesic cannot be solved).
    // Heights are ignored: the path runs on the ellipsoid.
    static std::optional<PathLine> Between(const TGeoPos& own, const TGeoPos& dx, PathRefusal& why);

    double Length() const;     // metres along the geodesic
    double OwnAzimuth() const; // degrees: leaving the own station towards the DX
    double DxAzimuth() const;  // degrees: leaving the DX towards the own station

    // Within a few millimetres of the exact geodesic figures up to 300 km off
    // the path, a metre at 1500 km; finite everywhere, poles included. The
    // direction towards the path is the normal section's, within a
    // thousandth of a degree of the geodesic's.
    PathOffset OffsetOf(double lat, double lon) const;

private:
    friend class PathGeometry;

    // A ground point by its geodetic latitude's and longitude's cosine and
    // sine, the form the aircraft's predicted positions come in.
    struct GroundPoint {
        double cosLat, sinLat, cosLon, sinLon;
    };
    // The foot of the perpendicular from a point and the signed cross-track.
    struct Foot {
        double along;      // metres from the own station
        double at[3];      // Earth-centred, metres
        double tangent[3]; // unit, towards the DX
        double crossTrack; // metres, right positive
        // At the foot (FootOf only): the ellipsoid's unit normal, east and north.
        double up[3];
        double east[3];
        double north[3];
    };
    Foot FootOf(const GroundPoint& point) const;
    // The chord from the foot to the point, signed as the cross-track: the
    // same within a millimetre up to 10 km off, the same zero, and cheaper.
    double ChordTrack(const GroundPoint& point) const;
    // The point's angle on the plane of the ends (radians from their middle).
    double AngleOf(const double* q) const;
    // Newton's search for the foot of the Earth-centred point `q`; false
    // when the foot is not on the samples.
    bool Search(const double* q, double angle, Foot& foot) const;
    void Fallback(const double* q, double angle, Foot& foot) const;
    // Azimuth (degrees) of the geodesic at the foot, and of the direction
    // from the point towards the foot.
    static double PathAzimuthAt(const Foot& foot);
    static double TowardFoot(const GroundPoint& point, const Foot& foot);

    struct Sample {
        double at[3];      // Earth-centred, metres
        double tangent[3]; // unit
        double angle;      // radians on the plane of the ends, from their middle
        double perAngle;   // metres along per radian of angle, to the next sample
    };

    PathLine() = default;
    std::vector<Sample> samples_;
    std::vector<std::uint32_t> bins_; // the interval each bin of the angle starts in
    double binsPerAngle_ = 0;
    double firstAlong_ = 0; // metres from the own station to samples_[0] (negative)
    // The plane of the ends through the Earth's centre: the direction of
    // their middle, and the one square to it towards the DX.
    double middle_[3]{};
    double onward_[3]{};
    double sphereRadius_ = 0; // metres per radian of the plane's angle, averaged over the samples
    double length_ = 0;
    double ownAzimuth_ = 0;
    double dxAzimuth_ = 0;
};
