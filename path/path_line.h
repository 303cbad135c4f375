#pragma once

#include <optional>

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
class PathLine {
public:
    // No line, and the reason in `why`, for a path shorter than kShortestPath
    // or longer than kLongestPath (or one whose geodesic cannot be solved).
    // Heights are ignored: the path runs on the ellipsoid.
    static std::optional<PathLine> Between(const TGeoPos& own, const TGeoPos& dx, PathRefusal& why);

    double Length() const;     // metres along the geodesic
    double OwnAzimuth() const; // degrees: leaving the own station towards the DX
    double DxAzimuth() const;  // degrees: leaving the DX towards the own station

    // Within 1 m of the exact geodesic figures for points up to a few hundred
    // kilometres from a path of up to 1000 km.
    PathOffset OffsetOf(double lat, double lon) const;

private:
    PathLine() = default;
    // Unit vectors of the ends and of the pole of their great circle, on a
    // sphere of the mean radius.
    double a_[3]{};
    double b_[3]{};
    double n_[3]{};
    double length_ = 0;
    double ownAzimuth_ = 0;
    double dxAzimuth_ = 0;
};
