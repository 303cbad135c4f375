#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// One point of a horizon profile: the lowest clear elevation in a direction.
struct HorizonPoint {
    double azimuth;   // degrees, 0 <= az < 360 once in a profile
    double elevation; // degrees, -90 .. 90
};

// A station's horizon: elevations by azimuth, linear between the points
// around the circle (355 and 5 degrees are neighbours). Built once when the
// file is read, then asked for every aircraft of every poll, so a lookup
// costs a bucket and a step or two, and the highest point over an arc a
// walk down a tree.
class HorizonProfile {
public:
    // At least two points of different azimuths, any order, azimuths in any
    // turn of the circle; of points at one azimuth the highest counts.
    explicit HorizonProfile(std::vector<HorizonPoint> points);

    // Degrees at `azimuth` (any value; NaN gives NaN).
    double At(double azimuth) const;
    // Degrees of elevation per degree of azimuth at `azimuth` (in 0..360),
    // eastward: the slope of the stretch that holds it.
    double SlopeAt(double azimuth) const;
    // The highest elevation over the shorter arc between two azimuths, both
    // ends included.
    double HighestBetween(double from, double to) const;
    // The points, by azimuth from north.
    const std::vector<HorizonPoint>& Points() const { return points_; }
    const HorizonPoint& Highest() const { return points_[highest_]; }
    double Lowest() const { return lowest_; }
    // The profile for drawing: every point, and between two that lie more
    // than `step` degrees apart more on the line between them, from 0 to 360
    // with the first point repeated at the end.
    std::vector<HorizonPoint> Outline(double step) const;

private:
    std::size_t After(double azimuth) const; // index of the first point east of azimuth, or the size
    double Between(double azimuth, std::size_t after) const; // At, the point after it known
    double Tree(std::size_t begin, std::size_t end) const;

    std::vector<HorizonPoint> points_;
    std::vector<std::uint32_t> buckets_; // first point at or after each bucket's start
    double bucketsPerDegree_ = 1;
    std::vector<double> tree_;           // the highest elevation of each node, leaves from leaves_
    std::size_t leaves_ = 1;
    std::size_t highest_ = 0;
    double lowest_ = 0;
};
