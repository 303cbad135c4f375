#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>

// atan2 to within 2e-6 radians (about 10 m on the ground) at a fraction of
// its cost, for first guesses that Newton's or the secant's steps then put
// right. A polynomial in the ratio of the smaller to the larger side.
inline double RoughAngle(double y, double x)
{
    const double ax = std::fabs(x), ay = std::fabs(y);
    const double big = std::max(ax, ay);
    if (big == 0)
        return 0;
    const double r = std::min(ax, ay) / big;
    const double r2 = r * r;
    double a = r * (0.99997726 +
                    r2 * (-0.33262347 + r2 * (0.19354346 + r2 * (-0.11643287 + r2 * (0.05265332 - r2 * 0.01172120)))));
    if (ay > ax)
        a = std::numbers::pi / 2 - a;
    if (x < 0)
        a = std::numbers::pi - a;
    return y < 0 ? -a : a;
}
