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

// Whether two horizon outlines are the same, point for point: the views
// redraw their background only when it changed.
inline bool SameSkyOutline(const std::vector<SkyAngles>& a, const std::vector<SkyAngles>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].azimuth != b[i].azimuth || a[i].elevation != b[i].elevation)
            return false;
    return true;
}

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

// A picture's disc: centred, as large as the smaller side allows less the
// margin. Keeps the frame's range.
void FitSkyFrame(SkyFrame& frame, double width, double height, double margin);

// Where each aircraft of a picture stands: a point per aircraft (empty for
// one not drawn), and the drawn points with the aircraft each belongs to,
// for drawing in order and for clicks.
struct SkyPlacement {
    std::vector<std::optional<SkyPoint>> points;
    std::vector<SkyPoint> drawn;
    std::vector<int> drawnIndex;

    // `aircraft` has members azimuth and elevation, in degrees.
    template <class Aircraft>
    void Place(const SkyFrame& frame, const std::vector<Aircraft>& aircraft)
    {
        points.clear();
        drawn.clear();
        drawnIndex.clear();
        points.reserve(aircraft.size());
        for (std::size_t i = 0; i < aircraft.size(); ++i) {
            points.push_back(SkyPointOf(frame, aircraft[i].azimuth, aircraft[i].elevation));
            if (points.back()) {
                drawn.push_back(*points.back());
                drawnIndex.push_back(static_cast<int>(i));
            }
        }
    }

    // The aircraft whose drawn point is nearest to (x, y) within `reach`.
    std::optional<int> AircraftAt(double x, double y, double reach) const
    {
        if (const auto k = NearestSkyPoint(drawn, x, y, reach))
            return drawnIndex[*k];
        return std::nullopt;
    }
};
