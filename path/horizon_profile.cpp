/*
 * Holds one horizon profile for fast lookups. The constructor folds every azimuth into 0..360,
 * sorts the points, keeps the highest at each azimuth and needs two left. It then builds three
 * things: buckets that jump near any azimuth's place in the points, a max segment tree over the
 * elevations, and the highest and lowest. At, SlopeAt and HighestBetween all use After to find the
 * first point east of an azimuth. They then interpolate between that point and its western
 * neighbour, wrapping across north.
 */
#include "horizon_profile.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

constexpr double kCircle = 360.0;
// Buckets per profile point: a lookup then steps over one point or two.
constexpr std::size_t kLeastBuckets = 360;

double Turned(double azimuth)
{
    double a = std::fmod(azimuth, kCircle);
    if (a < 0)
        a += kCircle;
    return a >= kCircle ? 0.0 : a; // -1e-20 + 360 rounds to 360
}

} // namespace

HorizonProfile::HorizonProfile(std::vector<HorizonPoint> points)
{
    for (HorizonPoint& p : points)
        p.azimuth = Turned(p.azimuth);
    std::sort(points.begin(), points.end(), [](const HorizonPoint& a, const HorizonPoint& b) {
        // Equal azimuths sort higher elevation first, so the de-duplicating pass below keeps the
        // highest.
        return a.azimuth < b.azimuth || (a.azimuth == b.azimuth && a.elevation > b.elevation);
    });
    for (const HorizonPoint& p : points)
        if (points_.empty() || p.azimuth != points_.back().azimuth)
            points_.push_back(p);
    if (points_.size() < 2)
        throw std::invalid_argument("a horizon profile needs two azimuths at least");

    const std::size_t n = points_.size();
    // At least 360 buckets, or one per point, plus one more whose start is 360 and holds n. For
    // 1000 points that is 1001 entries and about 2.78 buckets per degree.
    buckets_.resize(std::max(kLeastBuckets, n) + 1);
    bucketsPerDegree_ = static_cast<double>(buckets_.size() - 1) / kCircle;
    std::size_t next = 0;
    for (std::size_t b = 0; b < buckets_.size(); ++b) {
        const double start = kCircle * static_cast<double>(b) / static_cast<double>(buckets_.size() - 1);
        // next only moves forward, so filling all the buckets is one pass over the points.
        while (next < n && points_[next].azimuth < start)
            ++next;
        buckets_[b] = static_cast<std::uint32_t>(next);
    }

    // leaves_ is the power of two at or above n: 5 points give 8 leaves and a tree of 16. The
    // unused leaves stay at minus infinity, so they never win a max.
    while (leaves_ < n)
        leaves_ *= 2;
    tree_.assign(2 * leaves_, -std::numeric_limits<double>::infinity());
    for (std::size_t i = 0; i < n; ++i)
        tree_[leaves_ + i] = points_[i].elevation;
    // Node i holds the max of nodes 2i and 2i+1, with the root at 1.
    for (std::size_t i = leaves_ - 1; i > 0; --i)
        tree_[i] = std::max(tree_[2 * i], tree_[2 * i + 1]);

    lowest_ = points_[0].elevation;
    for (std::size_t i = 0; i < n; ++i) {
        // The strict test keeps the first of equally high points.
        if (points_[i].elevation > points_[highest_].elevation)
            highest_ = i;
        lowest_ = std::min(lowest_, points_[i].elevation);
    }
}

std::size_t HorizonProfile::After(double azimuth) const
{
    // A bucket back, in case the product rounded up past a bucket's start.
    const auto b = static_cast<std::size_t>(azimuth * bucketsPerDegree_);
    // Starts one bucket before the computed one when b > 0, and min caps b for azimuths near 360.
    // The walk then passes every point at or before the azimuth, so the result is strictly east.
    std::size_t i = buckets_[std::min(b, buckets_.size() - 1) - (b > 0 ? 1 : 0)];
    while (i < points_.size() && points_[i].azimuth <= azimuth)
        ++i;
    return i;
}

double HorizonProfile::At(double azimuth) const
{
    if (!std::isfinite(azimuth))
        return std::numeric_limits<double>::quiet_NaN();
    // Skips Turned for azimuths already in range.
    const double a = azimuth >= 0 && azimuth < kCircle ? azimuth : Turned(azimuth);
    return Between(a, After(a));
}

double HorizonProfile::Between(double a, std::size_t after) const
{
    const std::size_t n = points_.size();
    // Index n wraps east to point 0, and index 0 wraps west to the last point. With points at 10
    // (4 degrees) and 350 (2 degrees), azimuth 0 gives a span of 20 and an offset of 10, so 3
    // degrees.
    const HorizonPoint& east = points_[after == n ? 0 : after];
    const HorizonPoint& west = points_[after == 0 ? n - 1 : after - 1];
    // Across north the span and the distance from the western point wrap.
    double span = east.azimuth - west.azimuth;
    if (span <= 0)
        span += kCircle;
    double into = a - west.azimuth;
    if (into < 0)
        into += kCircle;
    return west.elevation + (east.elevation - west.elevation) * (into / span);
}

double HorizonProfile::SlopeAt(double azimuth) const
{
    const std::size_t n = points_.size();
    const std::size_t after = After(azimuth >= 0 && azimuth < kCircle ? azimuth : Turned(azimuth));
    const HorizonPoint& east = points_[after == n ? 0 : after];
    const HorizonPoint& west = points_[after == 0 ? n - 1 : after - 1];
    double span = east.azimuth - west.azimuth;
    if (span <= 0)
        span += kCircle;
    return (east.elevation - west.elevation) / span;
}

double HorizonProfile::Tree(std::size_t begin, std::size_t end) const
{
    double highest = -std::numeric_limits<double>::infinity();
    // Bottom-up query over the half-open leaf range [begin, end). An odd left edge or right edge
    // takes that node alone before both climb a level.
    for (std::size_t lo = begin + leaves_, hi = end + leaves_; lo < hi; lo /= 2, hi /= 2) {
        if (lo & 1)
            highest = std::max(highest, tree_[lo++]);
        if (hi & 1)
            highest = std::max(highest, tree_[--hi]);
    }
    return highest;
}

double HorizonProfile::HighestBetween(double from, double to) const
{
    double a = from >= 0 && from < kCircle ? from : Turned(from);
    double b = to >= 0 && to < kCircle ? to : Turned(to);
    // Clockwise from a to b the short way.
    double sweep = b - a;
    if (sweep < 0)
        sweep += kCircle;
    // A clockwise sweep over 180 degrees means the short arc runs from b to a: from 10 to 350
    // becomes 350 to 10.
    if (sweep > kCircle / 2)
        std::swap(a, b);
    const std::size_t first = After(a);
    std::size_t last = After(b);
    // The ends come by interpolation, and the points strictly inside come from the tree.
    double highest = std::max(Between(a, first), Between(b, last));
    // Points at b itself count through its own value.
    while (last > 0 && points_[last - 1].azimuth == b)
        --last;
    // When a > b the arc crosses north, so it is split into first..n and 0..last.
    if (a <= b) {
        if (first < last)
            highest = std::max(highest, Tree(first, last));
    } else {
        highest = std::max(highest, Tree(first, points_.size()));
        highest = std::max(highest, Tree(0, last));
    }
    return highest;
}

std::vector<HorizonPoint> HorizonProfile::Outline(double step) const
{
    std::vector<HorizonPoint> outline;
    const double start = 0.0;
    outline.push_back({start, At(start)});
    std::size_t i = 0;
    const std::size_t n = points_.size();
    double at = start;
    auto fill = [&](double to) {
        // Adds points every step degrees while the gap exceeds step: with a step of 5, 0 to 12
        // gives 5 and 10 before the point at 12.
        while (to - at > step) {
            at += step;
            outline.push_back({at, At(at)});
        }
    };
    for (; i < n; ++i) {
        // A point at azimuth 0 is already in the outline as the start.
        if (points_[i].azimuth <= start)
            continue;
        fill(points_[i].azimuth);
        outline.push_back(points_[i]);
        at = points_[i].azimuth;
    }
    fill(kCircle);
    // Closes the loop at 360 with the value at 0.
    outline.push_back({kCircle, At(0.0)});
    return outline;
}
