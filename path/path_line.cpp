#include "path_line.h"

#include <cmath>

namespace {

constexpr double kMeanRadius = 6371008.8;

using Vec = double[3];

void Unit(double lat, double lon, double* v)
{
    const double phi = DegToRad(lat);
    const double lam = DegToRad(lon);
    v[0] = std::cos(phi) * std::cos(lam);
    v[1] = std::cos(phi) * std::sin(lam);
    v[2] = std::sin(phi);
}

double Dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void Cross(const double* a, const double* b, double* c)
{
    c[0] = a[1] * b[2] - a[2] * b[1];
    c[1] = a[2] * b[0] - a[0] * b[2];
    c[2] = a[0] * b[1] - a[1] * b[0];
}

// Azimuth, degrees 0..360, of direction `d` at unit position `p`.
double AzimuthAt(const double* p, const double* d)
{
    const double horizontal = std::hypot(p[0], p[1]);
    double east[3] = {-p[1], p[0], 0};
    double north[3] = {-p[2] * p[0], -p[2] * p[1], horizontal * horizontal};
    if (horizontal > 0) {
        for (double& x : east)
            x /= horizontal;
        for (double& x : north)
            x /= horizontal;
    } else {
        east[0] = 0;
        east[1] = 1;
        north[0] = -1;
        north[1] = 0;
        north[2] = 0;
    }
    double az = RadToDeg(std::atan2(Dot(d, east), Dot(d, north)));
    return az < 0 ? az + 360 : az;
}

} // namespace

std::optional<PathLine> PathLine::Between(const TGeoPos& own, const TGeoPos& dx, PathRefusal& why)
{
    PathLine line;
    Unit(own.lat, own.lon, line.a_);
    Unit(dx.lat, dx.lon, line.b_);
    double n[3];
    Cross(line.a_, line.b_, n);
    const double sine = std::sqrt(Dot(n, n));
    line.length_ = kMeanRadius * std::atan2(sine, Dot(line.a_, line.b_));
    why = PathRefusal::None;
    if (line.length_ < kShortestPath)
        why = PathRefusal::ZeroLength;
    else if (line.length_ > kLongestPath || sine == 0)
        why = PathRefusal::Antipodal;
    if (why != PathRefusal::None)
        return std::nullopt;
    for (int i = 0; i < 3; ++i)
        line.n_[i] = n[i] / sine;
    double t[3];
    Cross(line.n_, line.a_, t);
    line.ownAzimuth_ = AzimuthAt(line.a_, t);
    Cross(line.b_, line.n_, t);
    line.dxAzimuth_ = AzimuthAt(line.b_, t);
    return line;
}

double PathLine::Length() const { return length_; }
double PathLine::OwnAzimuth() const { return ownAzimuth_; }
double PathLine::DxAzimuth() const { return dxAzimuth_; }

PathOffset PathLine::OffsetOf(double lat, double lon) const
{
    double q[3];
    Unit(lat, lon, q);
    const double side = Dot(q, n_);
    double f[3];
    for (int i = 0; i < 3; ++i)
        f[i] = q[i] - side * n_[i];
    const double fl = std::sqrt(Dot(f, f));
    PathOffset offset{};
    // The pole of the path's circle has no foot; any point of the circle is one.
    if (fl == 0) {
        for (int i = 0; i < 3; ++i)
            f[i] = a_[i];
    } else {
        for (double& x : f)
            x /= fl;
    }
    double c[3];
    Cross(a_, f, c);
    offset.alongTrack = kMeanRadius * std::atan2(Dot(c, n_), Dot(a_, f));
    offset.crossTrack = -kMeanRadius * std::asin(std::fmax(-1.0, std::fmin(1.0, side)));
    double t[3];
    Cross(n_, f, t);
    offset.pathAzimuth = AzimuthAt(f, t);
    double toward[3];
    for (int i = 0; i < 3; ++i)
        toward[i] = f[i] - Dot(f, q) * q[i];
    offset.towardPath = AzimuthAt(q, toward);
    return offset;
}
