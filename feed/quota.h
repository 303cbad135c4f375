#pragma once

#include <cstdint>
#include <optional>

#include "request_gate.h"

// Credits one state-vector query costs, by the box's area in square degrees:
// up to 25 one, up to 100 two, up to 400 three, more (or no number) four.
int CreditsPerQuery(double areaSquareDegrees);

// The area of the query box around the scatter point: its side is twice the
// radius in latitude and in longitude.
double BoxArea(double radiusDegrees);

// When `credits` run out at one query every `pollSeconds`; nothing when no
// query is left.
std::optional<WallTime> CreditsLastTo(std::int64_t credits, int creditsPerQuery, int pollSeconds, WallTime now);
