#include "path_line.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "earth_vectors.h"
#include "ellipsoid_geodesic.h"
#include "rough_angle.h"

namespace {

using geodesic::kA;
using geodesic::kE2;
using namespace earth_vectors;

// Distance between the geodesic's samples: a cubic through positions and
// tangents 50 km apart strays from the curve by well under a millimetre.
constexpr double kPathSampleSpacing = 50000.0; // metres
// How much of the geodesic is sampled, centred on the path's middle: all of
// its round of about 40,000 km but the 5000 km opposite the middle.
constexpr double kPathSampledLength = 35000000.0; // metres
// Newton stops when the foot moves less than this, metres. The foot's
// equation is nearly linear (its second derivative is about the offset over
// the Earth's radius squared, below 1e-8 per metre), so the step after one of
// 300 m would be under a millimetre.
constexpr double kFootSettled = 300.0;
constexpr int kMostFootSteps = 8;
// The foot's equation flattens towards the pole of the path, where every
// point of the path is equally near; past this slope the sphere answers.
constexpr double kFlattestFootSlope = -0.1;
constexpr double kInverseSpacing = 1 / kPathSampleSpacing;
// Bins of the plane's angle per sample interval, for finding the interval.
constexpr std::size_t kBinsPerSample = 4;

double Wrap360(double degrees)
{
    const double w = std::fmod(degrees, 360.0);
    return w < 0 ? w + 360.0 : w;
}

// Earth-centred position (metres) of a point on the ellipsoid.
void SurfacePoint(double cosLat, double sinLat, double cosLon, double sinLon, double* p)
{
    const double n = kA / std::sqrt(1 - kE2 * sinLat * sinLat);
    p[0] = n * cosLat * cosLon;
    p[1] = n * cosLat * sinLon;
    p[2] = n * (1 - kE2) * sinLat;
}

// The unit normal of the ellipsoid through an Earth-centred position: the
// gradient of x^2/a^2 + y^2/a^2 + z^2/b^2.
void UpAt(const double* p, double* up)
{
    up[0] = p[0];
    up[1] = p[1];
    up[2] = p[2] / (1 - kE2);
    Normalise(up);
}

double AzimuthOf(const double* direction, const double* up)
{
    double east[3], north[3];
    EastNorth(up, east, north);
    return Wrap360(RadToDeg(std::atan2(Dot(direction, east), Dot(direction, north))));
}

} // namespace

std::optional<PathLine> PathLine::Between(const TGeoPos& own, const TGeoPos& dx, PathRefusal& why)
{
    why = PathRefusal::None;
    const std::optional<GeodesicInverseResult> inverse = GeodesicInverse(own.lat, own.lon, dx.lat, dx.lon);
    if (inverse && inverse->distance < kShortestPath)
        why = PathRefusal::ZeroLength;
    else if (!inverse || !(inverse->distance <= kLongestPath))
        why = PathRefusal::Antipodal;
    if (why != PathRefusal::None)
        return std::nullopt;

    PathLine line;
    line.length_ = inverse->distance;
    line.ownAzimuth_ = Wrap360(inverse->startAzimuth);
    line.dxAzimuth_ = Wrap360(inverse->endAzimuth + 180.0);

    const GeodesicRay ray(own.lat, own.lon, inverse->startAzimuth);
    const std::size_t count = static_cast<std::size_t>(std::ceil(kPathSampledLength / kPathSampleSpacing)) + 1;
    line.firstAlong_ = line.length_ / 2 - kPathSampledLength / 2;
    line.samples_.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const GeodesicPoint point = ray.At(line.firstAlong_ + static_cast<double>(i) * kPathSampleSpacing);
        const double phi = DegToRad(point.lat);
        const double lambda = DegToRad(point.lon);
        const double alpha = DegToRad(point.azimuth);
        Sample& sample = line.samples_[i];
        SurfacePoint(std::cos(phi), std::sin(phi), std::cos(lambda), std::sin(lambda), sample.at);
        double up[3], east[3], north[3];
        UpAt(sample.at, up);
        EastNorth(up, east, north);
        for (int k = 0; k < 3; ++k)
            sample.tangent[k] = std::cos(alpha) * north[k] + std::sin(alpha) * east[k];
    }

    // The plane of the ends through the Earth's centre: only a first guess at
    // the foot, and the fallback beyond the samples.
    double a[3], b[3];
    const double ownPhi = DegToRad(own.lat), ownLambda = DegToRad(own.lon);
    const double dxPhi = DegToRad(dx.lat), dxLambda = DegToRad(dx.lon);
    SurfacePoint(std::cos(ownPhi), std::sin(ownPhi), std::cos(ownLambda), std::sin(ownLambda), a);
    SurfacePoint(std::cos(dxPhi), std::sin(dxPhi), std::cos(dxLambda), std::sin(dxLambda), b);
    Normalise(a);
    Normalise(b);
    for (int k = 0; k < 3; ++k)
        line.middle_[k] = a[k] + b[k];
    Normalise(line.middle_);
    double pole[3];
    Cross(a, b, pole);
    Normalise(pole);
    Cross(pole, line.middle_, line.onward_);
    for (Sample& sample : line.samples_)
        sample.angle = RoughAngle(Dot(sample.at, line.onward_), Dot(sample.at, line.middle_));
    const double span = line.samples_.back().angle - line.samples_.front().angle;
    line.sphereRadius_ = static_cast<double>(count - 1) * kPathSampleSpacing / span;
    for (std::size_t i = 0; i + 1 < count; ++i)
        line.samples_[i].perAngle = kPathSampleSpacing / (line.samples_[i + 1].angle - line.samples_[i].angle);
    // Each bin of the angle starts in a known interval.
    const std::size_t bins = kBinsPerSample * (count - 1);
    line.binsPerAngle_ = static_cast<double>(bins) / span;
    line.bins_.resize(bins);
    std::size_t interval = 0;
    for (std::size_t j = 0; j < bins; ++j) {
        const double angle = line.samples_.front().angle + static_cast<double>(j) / line.binsPerAngle_;
        while (interval + 2 < count && line.samples_[interval + 1].angle <= angle)
            ++interval;
        line.bins_[j] = static_cast<std::uint32_t>(interval);
    }
    return line;
}

double PathLine::Length() const { return length_; }
double PathLine::OwnAzimuth() const { return ownAzimuth_; }
double PathLine::DxAzimuth() const { return dxAzimuth_; }

double PathLine::AngleOf(const double* q) const { return RoughAngle(Dot(q, onward_), Dot(q, middle_)); }

bool PathLine::Search(const double* q, double angle, Foot& foot) const
{
    const std::size_t last = samples_.size() - 1;
    const double h = kPathSampleSpacing;
    if (!(angle > samples_.front().angle && angle < samples_.back().angle))
        return false;
    // The sample interval holding the angle.
    const std::size_t bin =
        std::min(bins_.size() - 1, static_cast<std::size_t>((angle - samples_.front().angle) * binsPerAngle_));
    std::size_t i = bins_[bin];
    while (i + 1 < last && samples_[i + 1].angle < angle)
        ++i;
    double s = firstAlong_ + h * static_cast<double>(i) + (angle - samples_[i].angle) * samples_[i].perAngle;

    const double lastAlong = firstAlong_ + h * static_cast<double>(last);
    double f[3], d1[3], d2[3];
    for (int step = 0; step < kMostFootSteps; ++step) {
        const double x = (s - firstAlong_) * kInverseSpacing;
        const std::size_t k = std::min(last - 1, static_cast<std::size_t>(std::max(0.0, x)));
        const double t = x - static_cast<double>(k);
        const Sample& p0 = samples_[k];
        const Sample& p1 = samples_[k + 1];
        // Cubic Hermite basis and its first two derivatives in t.
        const double t2 = t * t, t3 = t2 * t;
        const double h00 = 2 * t3 - 3 * t2 + 1, h10 = t3 - 2 * t2 + t, h01 = -2 * t3 + 3 * t2, h11 = t3 - t2;
        const double g00 = 6 * t2 - 6 * t, g10 = 3 * t2 - 4 * t + 1, g11 = 3 * t2 - 2 * t;
        const double k00 = 12 * t - 6, k10 = 6 * t - 4, k11 = 6 * t - 2;
        for (int c = 0; c < 3; ++c) {
            const double chord = p1.at[c] - p0.at[c];
            f[c] = h00 * p0.at[c] + h10 * h * p0.tangent[c] + h01 * p1.at[c] + h11 * h * p1.tangent[c];
            d1[c] = -g00 * chord * kInverseSpacing + g10 * p0.tangent[c] + g11 * p1.tangent[c];
            d2[c] = (-k00 * chord * kInverseSpacing + k10 * p0.tangent[c] + k11 * p1.tangent[c]) * kInverseSpacing;
        }
        const double off[3] = {q[0] - f[0], q[1] - f[1], q[2] - f[2]};
        const double value = Dot(off, d1);
        const double slope = Dot(off, d2) - Dot(d1, d1);
        if (!(slope < kFlattestFootSlope))
            return false;
        const double change = -value / slope;
        s += change;
        // A short last step is taken along the curve's first two terms.
        for (int c = 0; c < 3; ++c) {
            f[c] += change * d1[c] + change * change / 2 * d2[c];
            d1[c] += change * d2[c];
        }
        if (std::fabs(change) < kFootSettled) {
            if (!(s >= firstAlong_ && s <= lastAlong))
                return false;
            // The curve is drawn by arc length: its derivative is a unit
            // vector to within the cubic's error, a part in 10^8.
            foot.along = s;
            for (int c = 0; c < 3; ++c) {
                foot.at[c] = f[c];
                foot.tangent[c] = d1[c];
            }
            return true;
        }
    }
    return false;
}

void PathLine::Fallback(const double* q, double angle, Foot& foot) const
{
    // Opposite the path's middle, beyond the samples, or where every foot is
    // as near: the great circle that leaves the nearer end sample along its
    // tangent, on a sphere.
    const bool front = angle < 0;
    const Sample& end = front ? samples_.front() : samples_.back();
    const double endAlong = front ? firstAlong_ : firstAlong_ + kPathSampleSpacing * static_cast<double>(samples_.size() - 1);
    double start[3] = {end.at[0], end.at[1], end.at[2]};
    Normalise(start);
    double pole[3], onward[3];
    Cross(start, end.tangent, pole);
    Normalise(pole);
    Cross(pole, start, onward);
    double dir[3] = {q[0], q[1], q[2]};
    Normalise(dir);
    const double side = Dot(dir, pole);
    double at[3];
    for (int c = 0; c < 3; ++c)
        at[c] = dir[c] - side * pole[c];
    if (Norm(at) == 0)
        for (int c = 0; c < 3; ++c)
            at[c] = start[c];
    Normalise(at);
    foot.along = endAlong + sphereRadius_ * std::atan2(Dot(at, onward), Dot(at, start));
    foot.crossTrack = -sphereRadius_ * std::asin(std::clamp(side, -1.0, 1.0));
    Cross(pole, at, foot.tangent);
    for (int c = 0; c < 3; ++c)
        foot.at[c] = at[c] * kA;
    UpAt(foot.at, foot.up);
    EastNorth(foot.up, foot.east, foot.north);
}

PathLine::Foot PathLine::FootOf(const GroundPoint& point) const
{
    double q[3];
    SurfacePoint(point.cosLat, point.sinLat, point.cosLon, point.sinLon, q);
    const double angle = AngleOf(q);
    Foot foot{};
    if (!Search(q, angle, foot)) {
        Fallback(q, angle, foot);
        return foot;
    }

    // The chord to the foot, made an arc of the normal section through it,
    // with that section's radius of curvature at the chord's middle.
    const double off[3] = {q[0] - foot.at[0], q[1] - foot.at[1], q[2] - foot.at[2]};
    const double chord = Norm(off);
    // The middle's latitude, by its sine squared: z'^2 / (x^2 + y^2 + z'^2)
    // for the normal (x, y, z / (1 - e^2)).
    const double middle[3] = {q[0] + foot.at[0], q[1] + foot.at[1], (q[2] + foot.at[2]) / (1 - kE2)};
    const double middleSin2 = middle[2] * middle[2] / Dot(middle, middle);
    double* footUp = foot.up;
    UpAt(foot.at, footUp);
    EastNorth(footUp, foot.east, foot.north);
    const double* east = foot.east;
    const double* north = foot.north;
    // The section runs square to the path: its azimuth's cosine is the
    // path's sine.
    const double pathSine = Dot(foot.tangent, east);
    const double w2 = 1 - kE2 * middleSin2;
    const double primeVertical = kA / std::sqrt(w2);
    const double meridian = primeVertical * (1 - kE2) / w2;
    const double radius = 1 / (pathSine * pathSine / meridian + (1 - pathSine * pathSine) / primeVertical);
    // asin's series to x^5 is exact to 1e-10 of the arc below 0.05 (640 km).
    const double x = std::min(1.0, chord / (2 * radius));
    const double x2 = x * x;
    const double arc = 2 * radius * (x < 0.05 ? x * (1 + x2 / 6 + 3 * x2 * x2 / 40) : std::asin(x));
    double right[3];
    Cross(foot.tangent, footUp, right);
    foot.crossTrack = Dot(off, right) < 0 ? -arc : arc;

    // The normal section leaves the foot turned from the geodesic to the
    // point by (e'^2 / 12) (s / N)^2 cos^2(lat) sin(2 az): up to 0.4 m along
    // the path at 300 km off. The geodesic's foot is that much further on.
    const double footCos2 = 1 - footUp[2] * footUp[2];
    const double ratio = arc / primeVertical;
    const double turn = kE2 / (1 - kE2) / 12 * ratio * ratio * footCos2 * 2 * pathSine * Dot(foot.tangent, north);
    foot.along -= foot.crossTrack * turn;
    return foot;
}

double PathLine::ChordTrack(const GroundPoint& point) const
{
    double q[3];
    SurfacePoint(point.cosLat, point.sinLat, point.cosLon, point.sinLon, q);
    const double angle = AngleOf(q);
    Foot foot{};
    if (!Search(q, angle, foot)) {
        Fallback(q, angle, foot);
        return foot.crossTrack;
    }
    const double off[3] = {q[0] - foot.at[0], q[1] - foot.at[1], q[2] - foot.at[2]};
    // Right of the path: the tangent across the normal (unscaled).
    const double up[3] = {foot.at[0], foot.at[1], foot.at[2] / (1 - kE2)};
    double right[3];
    Cross(foot.tangent, up, right);
    const double chord = Norm(off);
    return Dot(off, right) < 0 ? -chord : chord;
}

double PathLine::PathAzimuthAt(const Foot& foot) { return AzimuthOf(foot.tangent, foot.up); }

double PathLine::TowardFoot(const GroundPoint& point, const Foot& foot)
{
    double q[3];
    SurfacePoint(point.cosLat, point.sinLat, point.cosLon, point.sinLon, q);
    const double toward[3] = {foot.at[0] - q[0], foot.at[1] - q[1], foot.at[2] - q[2]};
    const double up[3] = {point.cosLat * point.cosLon, point.cosLat * point.sinLon, point.sinLat};
    return AzimuthOf(toward, up);
}

PathOffset PathLine::OffsetOf(double lat, double lon) const
{
    const double phi = DegToRad(lat);
    const double lambda = DegToRad(lon);
    const GroundPoint point{std::cos(phi), std::sin(phi), std::cos(lambda), std::sin(lambda)};
    const Foot foot = FootOf(point);
    return PathOffset{foot.crossTrack, foot.along, PathAzimuthAt(foot), TowardFoot(point, foot)};
}
