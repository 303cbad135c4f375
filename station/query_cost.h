#pragma once

#include <cmath>

// What the state-vector service charges for one query, by the box's area in
// square degrees: up to 25 one credit, up to 100 two, up to 400 three, more
// (or no number) four.
inline int CreditsPerQuery(double areaSquareDegrees)
{
    if (!(areaSquareDegrees <= 400))
        return 4;
    if (areaSquareDegrees <= 25)
        return 1;
    return areaSquareDegrees <= 100 ? 2 : 3;
}

// The area of the query box around the scatter point: its side is twice the
// radius in latitude and in longitude.
inline double BoxArea(double radiusDegrees)
{
    const double side = 2 * std::fabs(radiusDegrees);
    return side * side;
}
