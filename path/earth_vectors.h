#pragma once

#include <cmath>

// Three-vectors in the Earth-centred frame, as plain arrays, for the path's
// geometry.
namespace earth_vectors {

inline double Dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

inline void Cross(const double* a, const double* b, double* c)
{
    c[0] = a[1] * b[2] - a[2] * b[1];
    c[1] = a[2] * b[0] - a[0] * b[2];
    c[2] = a[0] * b[1] - a[1] * b[0];
}

inline double Norm(const double* a) { return std::sqrt(Dot(a, a)); }

inline void Normalise(double* a)
{
    const double n = Norm(a);
    if (n > 0) {
        const double scale = 1 / n;
        for (int i = 0; i < 3; ++i)
            a[i] *= scale;
    }
}

// East and north at a point whose unit normal is `up`; at a pole east is
// taken as +y, as a longitude of 0 would give.
inline void EastNorth(const double* up, double* east, double* north)
{
    const double horizontal = std::sqrt(up[0] * up[0] + up[1] * up[1]);
    if (horizontal > 0) {
        const double scale = 1 / horizontal;
        east[0] = -up[1] * scale;
        east[1] = up[0] * scale;
    } else {
        east[0] = 0;
        east[1] = 1;
    }
    east[2] = 0;
    Cross(up, east, north);
}

} // namespace earth_vectors
