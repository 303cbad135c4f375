#include "path_box.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "format_fixed.h"
#include "observer_frame.h"
#include "parse_number.h"

namespace {

// Only the rays' parameter: each point found is judged by the look angles
// on the ellipsoid, wherever the sphere puts it.
constexpr double kRayRadius = 6371000;
// Farther than any aircraft at 12 km is seen, whatever the lowest elevation.
constexpr double kRayLength = 3000000;
constexpr double kRayStepDegrees = 0.25;
constexpr int kDistanceSteps = 24;  // a ray's end to a few decimetres
constexpr int kBearingSteps = 2;
constexpr int kAzimuthSteps = 24;   // where two ends' limits cross
constexpr double kHighestLatitude = 90;
// Neighbouring rays whose limits differ by more than this have a horizon's
// step, or the other end's sight, between them.
constexpr double kStepDistance = 2000; // metres
// The edges go out with four decimals; this keeps the last one outside.
constexpr double kEdgeMargin = 0.001; // degrees

double Wrap180(double degrees)
{
    return degrees - 360 * std::floor((degrees + 180) / 360);
}

struct Point {
    double lat;
    double lon;
};

// Along the great circle from `from`, `distance` metres at `azimuth`.
Point Destination(const TGeoPos& from, double azimuth, double distance)
{
    const double lat = DegToRad(from.lat);
    const double bearing = DegToRad(azimuth);
    const double angle = distance / kRayRadius;
    const double sinLat = std::sin(lat) * std::cos(angle) + std::cos(lat) * std::sin(angle) * std::cos(bearing);
    const double toLat = std::asin(std::clamp(sinLat, -1.0, 1.0));
    const double toLon = std::atan2(std::sin(bearing) * std::sin(angle) * std::cos(lat),
                                    std::cos(angle) - std::sin(lat) * sinLat);
    return {RadToDeg(toLat), from.lon + RadToDeg(toLon)};
}

// One end's sight of an aircraft at the box's height.
class EndView {
public:
    EndView(const TGeoPos& at, PathEnd end, const SeenElevation& seen)
        : at_(at), end_(end), seen_(seen), frame_(at.lat, at.lon, at.height)
    {
    }

    bool Sees(const Point& p) const
    {
        const TLookAngles angles = frame_.LookAt(p.lat, p.lon, kPathBoxHeight);
        return angles.elevation >= seen_(end_, angles.azimuth);
    }

    // The farthest distance at `azimuth` that is seen (the elevation only
    // falls with the distance), or none when even the nearest is not.
    std::optional<double> Limit(double azimuth) const
    {
        if (Sees(At(azimuth, kRayLength)))
            return kRayLength;
        if (!Sees(At(azimuth, 1)))
            return std::nullopt;
        double seenAt = 0;
        double notSeenAt = kRayLength;
        for (int step = 0; step < kDistanceSteps; ++step) {
            const double middle = (seenAt + notSeenAt) / 2;
            (Sees(At(azimuth, middle)) ? seenAt : notSeenAt) = middle;
        }
        return seenAt;
    }

    // The point `distance` away whose look azimuth is `azimuth`: the great
    // circle's bearing drifts from the look angles' by hundredths of a
    // degree, enough to put a horizon's step on the wrong side.
    Point At(double azimuth, double distance) const
    {
        double bearing = azimuth;
        Point p = Destination(at_, bearing, distance);
        for (int step = 0; step < kBearingSteps; ++step) {
            bearing += Wrap180(azimuth - frame_.LookAt(p.lat, p.lon, kPathBoxHeight).azimuth);
            p = Destination(at_, bearing, distance);
        }
        return p;
    }

private:
    TGeoPos at_;
    PathEnd end_;
    const SeenElevation& seen_;
    ObserverFrame frame_;
};

// The points of one end's limit that the other end sees: the common view's
// edge on that side. Where the other end's sight begins or ends between two
// rays, or a horizon steps, the place is found by halving the angle.
void CommonEdge(const EndView& one, const EndView& other, std::vector<Point>& edge)
{
    struct Ray {
        double azimuth;
        std::optional<double> limit;
        bool shared;
    };
    auto rayAt = [&](double azimuth) {
        Ray ray{azimuth, one.Limit(azimuth), false};
        ray.shared = ray.limit && other.Sees(one.At(azimuth, *ray.limit));
        return ray;
    };
    auto keep = [&](const Ray& ray) {
        if (ray.shared)
            edge.push_back(one.At(ray.azimuth, *ray.limit));
    };
    auto differ = [](const Ray& a, const Ray& b) {
        return a.shared != b.shared || a.limit.has_value() != b.limit.has_value() ||
               (a.limit && std::abs(*a.limit - *b.limit) > kStepDistance);
    };
    const int rays = static_cast<int>(360 / kRayStepDegrees);
    Ray previous = rayAt(0);
    for (int i = 1; i <= rays; ++i) {
        const Ray ray = rayAt(i * kRayStepDegrees);
        keep(ray);
        if (differ(ray, previous)) {
            Ray low = previous;
            Ray high = ray;
            for (int step = 0; step < kAzimuthSteps; ++step) {
                const Ray middle = rayAt((low.azimuth + high.azimuth) / 2);
                (differ(low, middle) ? high : low) = middle;
            }
            keep(low);
            keep(high);
        }
        previous = ray;
    }
}

} // namespace

std::optional<BoxEdges> CommonViewBox(const TGeoPos& home, const TGeoPos& dx, const SeenElevation& seen)
{
    const EndView fromHome(home, PathEnd::Home, seen);
    const EndView fromDx(dx, PathEnd::Dx, seen);
    std::vector<Point> edge;
    CommonEdge(fromHome, fromDx, edge);
    CommonEdge(fromDx, fromHome, edge);
    if (edge.empty())
        return std::nullopt;
    BoxEdges box{90, -90, 0, 0};
    box.lonMin = home.lon + 360;
    box.lonMax = home.lon - 360;
    for (const Point& p : edge) {
        const double lon = home.lon + Wrap180(p.lon - home.lon);
        box.latMin = std::min(box.latMin, p.lat);
        box.latMax = std::max(box.latMax, p.lat);
        box.lonMin = std::min(box.lonMin, lon);
        box.lonMax = std::max(box.lonMax, lon);
    }
    box.latMin -= kEdgeMargin;
    box.latMax += kEdgeMargin;
    box.lonMin -= kEdgeMargin;
    box.lonMax += kEdgeMargin;
    return box;
}

std::optional<BoxEdges> PathBox(const TGeoPos& home, const TGeoPos& dx, const SeenElevation& seen,
                                double leadMinutes)
{
    std::optional<BoxEdges> box = CommonViewBox(home, dx, seen);
    if (!box)
        return box;
    const double lead = std::max(0.0, leadMinutes) * 60 * kPathBoxLeadSpeed / kRayRadius; // radians
    box->latMin = std::max(-kHighestLatitude, box->latMin - RadToDeg(lead));
    box->latMax = std::min(kHighestLatitude, box->latMax + RadToDeg(lead));
    // East and west by the lead where a degree of longitude is shortest.
    const double cosLat = std::cos(DegToRad(std::max(std::abs(box->latMin), std::abs(box->latMax))));
    const double widen = cosLat > std::sin(lead) ? RadToDeg(std::asin(std::sin(lead) / cosLat)) : 180;
    const double middle = (box->lonMin + box->lonMax) / 2;
    box->lonMin = std::max(middle - 180, box->lonMin - widen);
    box->lonMax = std::min(middle + 180, box->lonMax + widen);
    return box;
}

namespace {

// "46.1–49.9°N", or "3.0°S–5.0°N" across the equator; west of 0° and past
// 180° as °W.
std::string Span(double low, double high, const char* positive, const char* negative)
{
    auto number = [](double value) { return FormatFixed(std::abs(value), 0, 1); };
    const bool lowPositive = low >= 0;
    const bool highPositive = high >= 0;
    const char* lowSide = lowPositive ? positive : negative;
    const char* highSide = highPositive ? positive : negative;
    if (lowPositive == highPositive)
        return number(low) + "\u2013" + number(high) + "\u00B0" + highSide;
    return number(low) + "\u00B0" + lowSide + "\u2013" + number(high) + "\u00B0" + highSide;
}

} // namespace

std::string PathBoxText(const BoxEdges& box, int creditsPerQuery)
{
    return "box " + Span(box.latMin, box.latMax, "N", "S") + ", " +
           Span(Wrap180(box.lonMin), Wrap180(box.lonMax), "E", "W") + ": " + std::to_string(creditsPerQuery) +
           (creditsPerQuery == 1 ? " credit a query" : " credits a query");
}

PathBoxOptions ReadPathBoxOptions(const PathBoxSettings& settings)
{
    PathBoxOptions options;
    if (settings.pathBox != "0" && settings.pathBox != "1") {
        options.problem = "PathBox \"" + settings.pathBox + "\" must be 0 or 1.";
        return options;
    }
    const ParseResult<double> lead = ParseReal(settings.leadMinutes);
    if (!lead.ok() || !std::isfinite(lead.value) || lead.value < 0 || lead.value > kLongestLeadMinutes) {
        options.problem = "PathLeadMinutes \"" + settings.leadMinutes + "\" must be a number of minutes from 0 to 120.";
        return options;
    }
    options.on = settings.pathBox == "1";
    options.leadMinutes = lead.value;
    return options;
}
