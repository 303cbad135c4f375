#pragma once

#include <cstddef>
#include <optional>
#include <vector>

// The sky view's projection: azimuth around the disc clockwise from north at
// the top, elevation inward from the horizon on the rim to the top of the
// shown range at the centre. Screen geometry only, so it lives beside the
// widget; no Qt, so it is tested as a table.
//
// Aircraft scatter happens below about 15 degrees, so the radius follows the
// square root of the elevation: with the whole sky shown, 10 degrees lies a
// third of the way in, where a linear scale would leave it in the outer
// ninth.

// The elevation at the centre of the disc: the operator's zoom.
enum class SkyRange { To10 = 10, To30 = 30, To90 = 90 };

// The disc on the screen, in pixels; y grows downward.
struct SkyFrame {
    double centreX = 0;
    double centreY = 0;
    double radius = 0; // of the horizon ring
    SkyRange range = SkyRange::To90;
};

struct SkyPoint {
    double x = 0;
    double y = 0;
    bool belowHorizon = false; // drawn on the rim
    bool aboveRange = false;   // higher than the zoom shows: drawn at the centre
};

struct SkyAngles {
    double azimuth = 0;   // 0 <= az < 360
    double elevation = 0; // 0 .. the range's top
};

// Share of the radius from the centre (0) to the horizon (1) for an
// elevation in degrees, clamped to the disc. NaN gives NaN.
double SkyRadiusShare(double elevation, SkyRange range);

// Where an aircraft at (azimuth, elevation) in degrees is drawn. Any azimuth
// is taken modulo 360; an elevation below 0 goes on the rim, one above the
// range at the centre. Empty when either angle is NaN or infinite, or the
// frame has no size: such a point is not drawn.
std::optional<SkyPoint> SkyPointOf(const SkyFrame& frame, double azimuth, double elevation);

// The angles under a screen point, for clicks. Empty outside the horizon
// ring. At the very centre the azimuth is 0.
std::optional<SkyAngles> SkyAnglesAt(const SkyFrame& frame, double x, double y);

// Index of the point nearest to (x, y) within `reach` pixels; the earlier one
// wins a tie, as the list's order decides. Empty when none is that close.
std::optional<std::size_t> NearestSkyPoint(const std::vector<SkyPoint>& points, double x, double y, double reach);
